// Firmware information, EEPROM, RAM self-test and the download answers through the shipping
// library, with the platform's own trace output.
#include <algorithm>
#include <iterator>

#include <gmock/gmock.h>

#include "support/blackbox.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace kalvesta::testing {
namespace {

using ::testing::ElementsAre;

class MaintenanceBlackBox : public BlackBoxTest {};

// The address the loader hands a host for an export name.
const void* exported(const char* name) {
#if defined(_WIN32)
    // GetModuleHandleA takes no reference on the module, so there is nothing to release on this
    // path.
    return reinterpret_cast<const void*>(GetProcAddress(GetModuleHandleA("Kalvesta.dll"), name));
#else
    // RTLD_NOLOAD gives a handle only if the library is already in the process, so the lookup
    // never loads it. The handle still counts as a reference, hence the dlclose below.
    void* library = dlopen("libkalvesta.so", RTLD_NOW | RTLD_NOLOAD);
    const void* address = library != nullptr ? dlsym(library, name) : nullptr;
    if (library != nullptr) {
        dlclose(library);
    }
    return address;
#endif
}

TEST_F(MaintenanceBlackBox, BothDownloadableNamesAreOneEntryPoint) {
    const void* appli = exported("_IS_APPLI_DOWNLOADABLE");
    // Checked first, because two names that are both missing would give equal null addresses and
    // pass the comparison.
    ASSERT_NE(appli, nullptr);
    EXPECT_EQ(exported("_IS_BOOT_DOWNLOADABLE"), appli);
}

TEST_F(MaintenanceBlackBox, DownloadAnswersBeforeAnyInitialisation) {
    EXPECT_EQ(_IS_BOOT_DOWNLOADABLE(), 1);
    EXPECT_EQ(_IS_APPLI_DOWNLOADABLE(), 1);
    EXPECT_EQ(_DOWNLOAD_APPLI(), 0);
    EXPECT_EQ(_PROGRAM_EPLD(), 0);
    EXPECT_TRUE(driver_calls().empty());
}

TEST_F(MaintenanceBlackBox, InformationEepromAndSelfTestSession) {
    start("USB", true);
    char text[32];
    std::fill(std::begin(text), std::end(text), '#');
    // The zero between the two strings becomes a slash and the last one ends the text: eight
    // characters and a terminator fill indexes 0 to 8, so index 9 must still hold the filler.
    push(Answer::with_reply({'B', 'O', 'O', 'T', 0, '2', '.', '1', 0}, 1));
    EXPECT_EQ(_INFO_BOOT(1, text), 0);
    EXPECT_STREQ(text, "BOOT/2.1");
    EXPECT_EQ(text[9], '#');

    uint8_t eeprom[4] = {};
    push(Answer::with_reply({0xC0, 0xFF, 0xEE}, 1));
    EXPECT_EQ(_READ_EEPROM(1, eeprom, 0x10, 0x20), 0);
    // Three bytes were delivered, so the fourth keeps the caller's zero.
    EXPECT_THAT(eeprom, ElementsAre(0xC0, 0xFF, 0xEE, 0));

    push(Answer::status(3));
    EXPECT_EQ(_WRITE_EEPROM_EXP(1, eeprom, 0x00AB12CD, 3), 0);
    // Index 2 is the third send of the session. Of the address 0x00AB12CD only AB (bits 16 to 23)
    // and CD (bits 0 to 7) are sent, ahead of the three data bytes.
    EXPECT_EQ(sent_payload(2), (std::vector<uint8_t>{0xAB, 0xCD, 0xC0, 0xFF, 0xEE}));
    push(Answer::status(1));
    EXPECT_EQ(_WRITE_EEPROM(1, eeprom, 3), 254) << "only status 3 confirms a write";

    uint8_t report[4] = {};
    push(Answer::status(2));
    // The self-test hands the board's status back as its result, where the reads above turn status
    // 1 into 0.
    EXPECT_EQ(_AUTOTEST_RAM(1, "ALL", report), 2);
    EXPECT_EQ(_INFO_APPLI(1, nullptr), 253);

    EXPECT_THAT(take().pieces,
                ElementsAre("--------Kalvesta : INFO_BOOT-------- \n", "--------Kalvesta : READ_EEPROM-------- \n",
                            "--------Kalvesta : WRITE_EEPROM_EXP-------- \n",
                            "--------Kalvesta : WRITE_EEPROM-------- \n", "--------Kalvesta : AUTOTEST_RAM-------- \n",
                            "--------Kalvesta : INFO_APPLI-------- \n"));
    // The null-buffer call leaves its banner in the trace but sends nothing, so six calls make
    // five sends. Only the two answers that carried a reply were fetched.
    EXPECT_EQ(driver_calls_of(FAKE_SEND).size(), 5U);
    EXPECT_EQ(driver_calls_of(FAKE_FETCH).size(), 2U);
}

} // namespace
} // namespace kalvesta::testing
