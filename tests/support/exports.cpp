/*
 * Turns an export's name and a run-time description of its arguments into a correctly typed C
 * call. call_export checks the word count and picks the type of the leading argument,
 * call_with_out adds the result pointer if the shape has one, and call_with_words selects the
 * instantiation for that number of words. The function type is built from the argument types
 * passed down, so these must match the export's own signature exactly.
 */
#include "support/exports.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>

#include "kalvesta.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace kalvesta::testing {
namespace {

#if defined(_WIN32)
AnyExport lookup(const char* name) {
    HMODULE module = GetModuleHandleA("Kalvesta.dll");
    if (module == nullptr) {
        ADD_FAILURE() << "Kalvesta.dll is not loaded";
        return nullptr;
    }
    return reinterpret_cast<AnyExport>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}
#else
AnyExport lookup(const char* name) {
    // The test executable links the library, so this only finds the copy already loaded.
    static void* const library = dlopen("libkalvesta.so", RTLD_NOW | RTLD_NOLOAD);
    // The handle is looked up once and kept. A name the library lacks adds no failure here: the
    // result is simply nullptr, which call_export reports.
    if (library == nullptr) {
        ADD_FAILURE() << "libkalvesta.so is not loaded";
        return nullptr;
    }
    return reinterpret_cast<AnyExport>(dlsym(library, name));
}
#endif

// Ignores its index, so that expanding Word<I>... over N indices yields N int32_t parameters.
template <std::size_t>
using Word = int32_t;

// One argument list: the leading arguments, then N parameter words.
template <std::size_t N, class... Leading>
int32_t call_with(AnyExport fn, const int32_t* words, Leading... leading) {
    // For N = 2 the call is fn(leading..., words[0], words[1]), so words must hold at least N
    // values.
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        using Fn = int32_t(KALVESTA_CALL*)(Leading..., Word<I>...);
        return reinterpret_cast<Fn>(fn)(leading..., words[I]...);
    }(std::make_index_sequence<N>{});
}

template <class... Leading>
int32_t call_with_words(AnyExport fn, const std::vector<int32_t>& words, Leading... leading) {
    using Caller = int32_t (*)(AnyExport, const int32_t*, Leading...);
    // The word count is known only at run time, but each call needs its own function type. This
    // table therefore holds one caller for each count from 0 to kMaxExportWords, and the count is
    // the index.
    static constexpr auto callers = []<std::size_t... N>(std::index_sequence<N...>) {
        return std::array<Caller, sizeof...(N)>{&call_with<N, Leading...>...};
    }(std::make_index_sequence<kMaxExportWords + 1>{});
    return callers.at(words.size())(fn, words.data(), leading...);
}

template <class... Leading>
int32_t call_with_out(AnyExport fn, const ExportShape& shape, const ExportArgs& args, Leading... leading) {
    if (shape.out) {
        return call_with_words(fn, args.words, leading..., args.out);
    }
    return call_with_words(fn, args.words, leading...);
}

} // namespace

AnyExport find_export(const char* name) { return lookup(name); }

int32_t call_export(AnyExport fn, const ExportShape& shape, const ExportArgs& args) {
    // Checked before any call, since a wrong number of arguments would be undefined behaviour. The
    // -1 comes with a test failure, so it is not mistaken for an export's own result.
    if (fn == nullptr || static_cast<int>(args.words.size()) != shape.words || shape.words > kMaxExportWords) {
        ADD_FAILURE() << "call_export: no export, or " << args.words.size() << " words for a shape of "
                      << shape.words;
        return -1;
    }
    // A channel travels signed and a selector unsigned, so a lead of -1 arrives as 0xFFFFFFFF in
    // the selector form. A channel shape with a result and two words becomes fn(board, lead, out,
    // w0, w1).
    switch (shape.lead) {
    case Lead::channel:
        return call_with_out(fn, shape, args, args.board, args.lead);
    case Lead::selector:
        return call_with_out(fn, shape, args, args.board, static_cast<uint32_t>(args.lead));
    case Lead::none:
        break;
    }
    return call_with_out(fn, shape, args, args.board);
}

} // namespace kalvesta::testing
