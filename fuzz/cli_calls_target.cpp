// libFuzzer target over kalvesta-cli's reading of calls: the input is a run file's text,
// parsed as `run FILE` parses it, and also split at NUL bytes into the words of one
// `call NAME ARG...`. Paths after --csv and --plot are replaced by one scratch file, so the
// writability probe touches nothing else. Checked: a call that parses has the export's
// count of arguments, each of its kind, and a repeat within the limit; a run file's error
// is one line naming the file and line.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "call_line.h"

namespace {

void expect(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

const std::string& scratch_file() {
    static const std::string path = (std::filesystem::temp_directory_path() / "kalvesta-fuzz-cli.out").string();
    return path;
}

void check(const kalvesta::cli::CallLine& call) {
    expect(call.signature != nullptr, "a parsed call names its export");
    std::size_t typed = 0;
    for (const kalvesta::cli::ArgSpec& arg : call.signature->args) {
        if (kalvesta::cli::typed_by_user(arg.kind)) {
            expect(typed < call.args.size(), "an argument for every typed kind");
            if (arg.kind == kalvesta::cli::ArgKind::bytes_in) {
                expect(!call.args[typed].bytes.empty(), "a byte list has a byte");
            }
            ++typed;
        }
    }
    expect(typed == call.args.size() && call.args.size() == call.typed_text.size(), "one argument per typed kind");
    expect(call.repeat >= 1 && call.repeat <= 1000000, "repeat is 1 to 1000000");
}

// A run file's error is one line; a call's words may hold a line break of their own.
void check_error(const std::string& error, bool one_line) {
    expect(!error.empty(), "a refused call says why");
    expect(!one_line || error.find('\n') == std::string::npos, "an error is one line");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (c == '\0') {
            words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    words.push_back(word);
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        if (words[i] == "--csv" || words[i] == "--plot") {
            words[++i] = scratch_file();
        }
    }
    const kalvesta::cli::ParsedCall parsed = kalvesta::cli::parse_call(words);
    if (parsed.call) {
        check(*parsed.call);
    } else {
        check_error(parsed.error, false);
    }

    // As a run file, only lines without file options: they would name arbitrary paths.
    if (text.find("--csv") == std::string::npos && text.find("--plot") == std::string::npos &&
        text.find('\0') == std::string::npos) {
        const kalvesta::cli::RunFile file = kalvesta::cli::parse_run_text(text, "fuzz.run");
        if (file.errors.empty()) {
            for (const kalvesta::cli::CallLine& call : file.calls) {
                check(call);
            }
        } else {
            expect(file.calls.empty(), "a run file with an error runs nothing");
            for (const std::string& error : file.errors) {
                check_error(error, true);
                expect(error.rfind("fuzz.run:", 0) == 0, "the error names the file and line");
            }
        }
    }
    return 0;
}
