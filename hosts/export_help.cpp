#include "export_help.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <numeric>

#include "call_line.h"

namespace kalvesta::cli {
namespace {

std::string_view without_underscore(std::string_view name) {
    return !name.empty() && name.front() == '_' ? name.substr(1) : name;
}

std::string upper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

// Edits (insert, delete, replace) from a to b, computed only as far as `limit`: cells more
// than `limit` off the diagonal cannot lead to a distance within it, and once a whole row is
// beyond it the rest is too. Anything beyond the limit comes back as limit + 1.
#if defined(__clang__)
// The table of edits is arithmetic the fuzzer learns nothing from; traced comparison by
// comparison it would be most of the cost of every unknown name it tries. The attribute
// covers only the function's own code, so its minima are taken here rather than by
// std::min, whose instances are traced (and, traced, no longer inlined).
#define KALVESTA_NOT_TRACED_FOR_COVERAGE __attribute__((no_sanitize("coverage")))
#else
#define KALVESTA_NOT_TRACED_FOR_COVERAGE
#endif
KALVESTA_NOT_TRACED_FOR_COVERAGE
constexpr std::size_t smaller(std::size_t a, std::size_t b) {
    return b < a ? b : a;
}

KALVESTA_NOT_TRACED_FOR_COVERAGE
std::size_t edit_distance_within(std::string_view a, std::string_view b, std::size_t limit) {
    const std::size_t beyond = limit + 1;
    // One row over b, on the stack: export names are short, and a candidate longer than the
    // row is simply not near.
    std::array<std::size_t, 64> row{};
    if (b.size() >= row.size()) {
        return beyond;
    }
    if (b.empty()) {
        return a.size() <= limit ? a.size() : beyond;
    }
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = j <= limit ? j : beyond;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        const std::size_t first = i > limit ? i - limit : 1;
        const std::size_t last = smaller(b.size(), i + limit);
        if (first > last) {
            return beyond; // a is already more than limit letters longer than b
        }
        std::size_t diagonal = row[first - 1];
        row[first - 1] = first == 1 && i <= limit ? i : beyond;
        std::size_t best = row[first - 1];
        for (std::size_t j = first; j <= last; ++j) {
            const std::size_t above = row[j];
            const std::size_t replaced = diagonal + (a[i - 1] == b[j - 1] ? 0 : 1);
            row[j] = smaller(smaller(above + 1, row[j - 1] + 1), smaller(replaced, beyond));
            diagonal = above;
            best = smaller(best, row[j]);
        }
        if (last < b.size()) {
            row[last + 1] = beyond;
        }
        if (best > limit) {
            return beyond;
        }
    }
    return row[b.size()];
}

const char* what_the_tool_does(ArgKind kind) {
    switch (kind) {
    case ArgKind::board: return "the board handle (--board N, default 0)";
    case ArgKind::byte_count: return "the number of bytes of the byte list, passed for you";
    case ArgKind::driver_count: return "the number of drivers found, read back";
    default: return typed_by_user(kind) ? nullptr : "provided by the tool and read back after the call";
    }
}

} // namespace

const ExportHelp* help_of(std::string_view name) {
    const auto rows = export_help();
    const auto found = std::find_if(rows.begin(), rows.end(), [&](const ExportHelp& row) { return row.name == name; });
    return found == rows.end() ? nullptr : &*found;
}

const ExportSpec* find_export_by_any_name(std::string_view name) {
    if (const ExportSpec* exact = find_export(name)) {
        return exact;
    }
    const std::string wanted = upper(without_underscore(name));
    if (wanted.empty()) {
        return nullptr;
    }
    for (const ExportSpec& signature : all_exports()) {
        if (without_underscore(signature.name) == wanted) {
            return &signature;
        }
    }
    return nullptr;
}

std::vector<std::string_view> nearest_exports(std::string_view name, std::size_t most) {
    const std::string wanted = upper(without_underscore(name));
    // Near enough to be a slip: a third of the name's letters, at least two.
    const std::size_t tolerance = std::max<std::size_t>(2, wanted.size() / 3);
    std::vector<std::pair<std::size_t, std::string_view>> scored;
    for (const ExportSpec& signature : all_exports()) {
        const std::string_view candidate = without_underscore(signature.name);
        std::size_t distance = 0;
        if (wanted.size() >= 4 && candidate.find(wanted) != std::string_view::npos) {
            distance = 1; // a part of the name, as typed
        } else {
            // The lengths' difference bounds the distance from below: a name far longer or
            // shorter than every export costs no table of edits.
            const std::size_t gap =
                wanted.size() > candidate.size() ? wanted.size() - candidate.size() : candidate.size() - wanted.size();
            if (gap > tolerance) {
                continue;
            }
            distance = edit_distance_within(wanted, candidate, tolerance);
        }
        if (distance <= tolerance) {
            scored.emplace_back(distance, signature.name);
        }
    }
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string_view> names;
    for (std::size_t i = 0; i < scored.size() && i < most; ++i) {
        names.push_back(scored[i].second);
    }
    return names;
}

std::string unknown_export_message(std::string_view name) {
    std::string message = "unknown export '" + std::string(name) + "' (";
    const auto near = nearest_exports(name);
    if (!near.empty()) {
        message += "did you mean ";
        for (std::size_t i = 0; i < near.size(); ++i) {
            message += i == 0 ? "" : (i + 1 == near.size() ? " or " : ", ");
            message += near[i];
        }
        message += "? ";
    }
    return message + "kalvesta-cli list shows them all)";
}

std::string help_text(const ExportSpec& signature) {
    std::string text =
        "usage: kalvesta-cli call " + usage_of(signature) + " [--csv FILE] [--plot FILE.svg] [--repeat N]\n";
    const ExportHelp* help = help_of(signature.name);
    text += "arguments, as kalvesta.h names them:\n";
    if (signature.args.empty()) {
        text += "  none\n";
    }
    for (std::size_t i = 0; i < signature.args.size(); ++i) {
        const ArgSpec& arg = signature.args[i];
        const std::string name =
            help != nullptr && i < help->parameters.size() ? std::string(help->parameters[i]) : "?";
        const char* done = what_the_tool_does(arg.kind);
        const std::string_view meaning =
            help != nullptr && i < help->meanings.size() ? help->meanings[i] : std::string_view{};
        text += "  " + name + ": " + (done != nullptr ? done : std::string("typed as ") + placeholder(arg, name)) +
                (meaning.empty() ? "" : "; " + std::string(meaning)) +
                (takes_one_byte(signature.name, name) ? "; the board takes one byte of it (0 to 255)" : "") + '\n';
    }
    if (help != nullptr && !help->note.empty()) {
        text += "kalvesta.h: " + std::string(help->note) + '\n';
    }
    const std::string_view fills = help != nullptr ? help->fills : std::string_view{};
    text += "fills: " + (fills.empty() ? std::string("nothing") : std::string(fills)) + '\n';
    text += "succeeds with: " + std::to_string(signature.success);
    if (signature.also_success != ExportSpec::no_second_success) {
        text += " or " + std::to_string(signature.also_success);
    }
    return text + '\n';
}

} // namespace kalvesta::cli
