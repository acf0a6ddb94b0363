// What a host's loader sees of the shipped library: exactly the 103 export names (with
// their ordinals in the DLL), the one entry point two of them share, the driver library it
// depends on, and the DLL's version resource; built for this tree's machine (i386, x86-64).
// The library file is the argument. With --driver first, the file is a driver library of
// this tree (the 64-bit bridge): exactly the seven driver functions and the bridge's mark, and
// nothing it needs but Windows' own DLLs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iterator>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "exports/binary_image.h"

namespace kalvesta::testing {
namespace {

std::string g_library_path;

// Every export name of the table by its ordinal: kExportNames[ordinal - 1].
std::vector<std::string> export_names() {
    struct Named {
        int ordinal;
        const char* name;
    };
    const Named table[] = {
#define KALVESTA_EXPORT(NAME, ORDINAL, ...) {ORDINAL, "_" #NAME},
#include "kalvesta_exports.def"
    };
    std::vector<std::string> names(std::size(table));
    for (const Named& row : table) {
        names.at(static_cast<size_t>(row.ordinal - 1)) = row.name;
    }
    return names;
}
const std::vector<std::string> kExportNames = export_names();

constexpr const char* kSharedEntry[] = {"_IS_APPLI_DOWNLOADABLE", "_IS_BOOT_DOWNLOADABLE"};

const std::set<std::string> kDriverFunctions = {"CleanupMeas",         "EnumMeasDrivers", "GetMeasBoardResult",
                                                "InitialiseMeasBoard", "LoadMeasDrivers", "ResetMeasBoard",
                                                "SendMeasBoardCmd"};
// By this name a 64-bit host tells the bridge from the network driver (and any other 64-bit
// Tarvion.dll); bridges and hosts may be shipped apart, so it never changes.
constexpr const char* kBridgeMark = "TarvionBridgeHelper";

class LibraryExports : public ::testing::Test {
  protected:
    void SetUp() override {
        ImageOrError read = read_library_image(g_library_path);
        ASSERT_TRUE(read.image.has_value()) << read.error;
        image_ = *read.image;
    }
    [[nodiscard]] bool is_dll() const {
        return image_.format == LibraryImage::Format::pe32_i386 ||
               image_.format == LibraryImage::Format::pe32plus_x86_64;
    }
    LibraryImage image_;
};

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The image's machine is the one this test program (built by the same toolchain) runs on.
void expect_this_machine(const LibraryImage& image) {
    const bool wide =
        image.format == LibraryImage::Format::pe32plus_x86_64 || image.format == LibraryImage::Format::elf64_x86_64;
    EXPECT_EQ(wide, sizeof(void*) == 8) << "an image of the other word size";
}

using DriverExports = LibraryExports;

TEST_F(DriverExports, ExportsExactlyTheSevenDriverFunctionsAndTheMarkForThisMachine) {
    expect_this_machine(image_);
    ASSERT_TRUE(is_dll());
    std::set<std::string> names;
    for (const ExportedName& e : image_.exports) {
        names.insert(e.name);
    }
    std::set<std::string> expected = kDriverFunctions;
    expected.insert(kBridgeMark);
    EXPECT_EQ(names, expected);
    EXPECT_EQ(image_.exports.size(), expected.size());
    EXPECT_EQ(image_.export_dll_name, "Tarvion.dll");
    std::set<std::string> dlls;
    for (const auto& [dll, imported] : image_.imports) {
        dlls.insert(lower(dll));
    }
    EXPECT_EQ(dlls, (std::set<std::string>{"kernel32.dll", "msvcrt.dll"}));
}

TEST_F(LibraryExports, IsBuiltForThisMachine) { expect_this_machine(image_); }

TEST_F(LibraryExports, NameListIsInAsciiOrder) {
    ASSERT_EQ(kExportNames.size(), 103U);
    EXPECT_TRUE(std::is_sorted(kExportNames.begin(), kExportNames.end()));
    EXPECT_EQ(std::set<std::string>(kExportNames.begin(), kExportNames.end()).size(), 103U);
}

TEST_F(LibraryExports, ExportsExactlyTheNamesWithTheirOrdinals) {
    std::vector<std::string> names;
    for (const ExportedName& e : image_.exports) {
        names.push_back(e.name);
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> missing;
    std::vector<std::string> unexpected;
    std::set_difference(kExportNames.begin(), kExportNames.end(), names.begin(), names.end(),
                        std::back_inserter(missing));
    std::set_difference(names.begin(), names.end(), kExportNames.begin(), kExportNames.end(),
                        std::back_inserter(unexpected));
    EXPECT_THAT(missing, ::testing::IsEmpty());
    EXPECT_THAT(unexpected, ::testing::IsEmpty());
    EXPECT_EQ(names.size(), kExportNames.size()) << "a name exported twice";
    if (is_dll()) {
        EXPECT_EQ(image_.export_dll_name, "Kalvesta.dll");
        for (const ExportedName& e : image_.exports) {
            const auto at = std::find(kExportNames.begin(), kExportNames.end(), e.name);
            if (at != kExportNames.end()) {
                EXPECT_EQ(e.ordinal, static_cast<uint32_t>(at - kExportNames.begin() + 1)) << e.name;
            }
        }
    }
}

TEST_F(LibraryExports, TwoNamesShareOneEntryPointAndNoOthersDo) {
    std::set<uint64_t> addresses;
    uint64_t shared[2] = {0, 0};
    for (const ExportedName& e : image_.exports) {
        addresses.insert(e.address);
        for (int i = 0; i < 2; ++i) {
            if (e.name == kSharedEntry[i]) {
                shared[i] = e.address;
            }
        }
    }
    EXPECT_NE(shared[0], 0U);
    EXPECT_EQ(shared[0], shared[1]);
    EXPECT_EQ(addresses.size(), image_.exports.size() - 1);
}

TEST_F(LibraryExports, DependsOnTheDriverLibraryByName) {
    if (is_dll()) {
        std::set<std::string> dlls;
        for (const auto& [dll, names] : image_.imports) {
            dlls.insert(lower(dll));
            if (lower(dll) == "tarvion.dll") {
                EXPECT_EQ(dll, "Tarvion.dll");
                EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), kDriverFunctions);
                EXPECT_EQ(names.size(), kDriverFunctions.size());
            }
        }
        // Only the driver and Windows system DLLs: the compiler's runtimes are inside.
        EXPECT_EQ(dlls, (std::set<std::string>{"kernel32.dll", "msvcrt.dll", "tarvion.dll", "user32.dll"}));
    } else {
        EXPECT_EQ(std::count(image_.needed.begin(), image_.needed.end(), "libtarvion.so"), 1);
        EXPECT_FALSE(image_.has_run_path) << "the shipped library must not carry a search path";
    }
}

// Loading Kalvesta.dll runs DllMain and nothing else: it is the entry point itself, there
// is no TLS directory (whose callbacks run before it), no static constructor, and nothing
// that could install an exception handler in the host.
TEST_F(LibraryExports, LoadingTheDllRunsNothingButDllMain) {
    if (!is_dll()) {
        GTEST_SKIP() << "a Windows loader matter";
    }
    ASSERT_TRUE(image_.load_code.has_value());
    const PeLoadCode& code = *image_.load_code;
    EXPECT_EQ(code.tls_directory, 0U) << "a TLS directory: callbacks run at load";
    ASSERT_TRUE(code.dll_main.has_value()) << "no DllMain in the symbol table";
    EXPECT_EQ(code.entry_point, *code.dll_main) << "the entry point is not DllMain";
    ASSERT_TRUE(code.constructors.has_value()) << "no constructor list";
    EXPECT_THAT(*code.constructors, ::testing::IsEmpty());
    for (const auto& [dll, names] : image_.imports) {
        for (const char* handler :
             {"AddVectoredExceptionHandler", "AddVectoredContinueHandler", "SetUnhandledExceptionFilter", "TlsAlloc"}) {
            EXPECT_THAT(names, ::testing::Not(::testing::Contains(std::string(handler)))) << dll;
        }
    }
}

TEST_F(LibraryExports, DllCarriesItsVersionResource) {
    if (!is_dll()) {
        GTEST_SKIP() << "version resources are a Windows matter";
    }
    const std::vector<uint16_t> version = {3, 1, 1, 0};
    EXPECT_EQ(image_.file_version, version);
    EXPECT_EQ(image_.product_version, version);
    const std::map<std::string, std::string>& s = image_.version_strings;
    std::set<std::string> tables;
    for (const auto& [key, value] : s) {
        tables.insert(key.substr(0, key.find('/')));
    }
    EXPECT_EQ(tables, (std::set<std::string>{"040c04b0"}));
    auto value = [&](const char* key) {
        const auto at = s.find(std::string("040c04b0/") + key);
        return at == s.end() ? std::string("<missing>") : at->second;
    };
    EXPECT_EQ(value("FileVersion"), "3, 1, 1, 0");
    EXPECT_EQ(value("ProductVersion"), "3, 1, 1, 0");
    EXPECT_EQ(value("InternalName"), "Kalvesta");
    EXPECT_EQ(value("OriginalFilename"), "Kalvesta.dll");
}

} // namespace
} // namespace kalvesta::testing

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const bool driver = argc == 3 && std::string(argv[1]) == "--driver";
    if (argc != 2 && !driver) {
        std::fprintf(stderr, "usage: %s [--driver] LIBRARY-FILE\n", argv[0]);
        return 2;
    }
    kalvesta::testing::g_library_path = argv[argc - 1];
    std::string& filter = ::testing::GTEST_FLAG(filter);
    if (filter == "*") {
        filter = driver ? "DriverExports.*" : "-DriverExports.*";
    }
    return RUN_ALL_TESTS();
}
