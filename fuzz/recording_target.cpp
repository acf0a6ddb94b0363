// libFuzzer target over the recording reader (drivers/shared/recording_reader.cpp), which the
// virtual board's replay and kalvesta-cli decode share. The input is a whole recording file.
// Checked: damage names the file and a line and holds no control character; the calls kept
// are in line order, and a fetch that succeeded holds exactly the bytes it asked for; a file
// read without damage writes back to lines that read as the same calls.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "recording.h"

namespace {

void expect(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

using kalvesta::drivers::DriverCall;
using kalvesta::drivers::RecordedCall;
using kalvesta::drivers::Recording;

std::string written(const Recording& recording) {
    std::string text = kalvesta::drivers::header_line(recording.header);
    for (const RecordedCall& call : recording.calls) {
        text += kalvesta::drivers::call_line(call);
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const Recording recording = kalvesta::drivers::read_recording(in, "fuzz.jsonl");
    expect(recording.damage.empty() || recording.damage.rfind("fuzz.jsonl:", 0) == 0, "damage names the file");
    for (const char c : recording.damage) {
        expect(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F, "damage holds no control character");
    }
    size_t line = 1;
    for (const RecordedCall& call : recording.calls) {
        expect(call.line > line, "calls are kept in line order, after the header");
        line = call.line;
        if (call.call == DriverCall::GetMeasBoardResult && call.result != 0 && call.buffer_given) {
            expect(call.reply.size() == call.size, "a fetch that succeeded holds the bytes it asked for");
        }
    }
    if (recording.damage.empty()) {
        const std::string text = written(recording);
        std::istringstream again(text);
        const Recording reread = kalvesta::drivers::read_recording(again, "again.jsonl");
        expect(reread.damage.empty(), "what the writer wrote reads without damage");
        expect(written(reread) == text, "what the writer wrote reads as the same calls");
    }
    return 0;
}
