// Maintenance and serial pass-through end to end over the virtual board.
#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e_fixture.h"

namespace kalvesta::e2e {
namespace {

using MaintenanceTest = VirtualBoardTest;

// The card kind is configured and started as the same "USB", because the second text ends in it.
// One buffer serves both calls; the string comparison stops at the first terminator, so it also
// shows that each text arrives terminated.
TEST_F(MaintenanceTest, InformationTextsArriveWithSlashSeparatedFields) {
    KV_EXPORT_OR_SKIP(info_boot, _INFO_BOOT);
    KV_EXPORT_OR_SKIP(info_appli, _INFO_APPLI);
    configure("card = USB\n");
    ASSERT_NO_FATAL_FAILURE(start("USB"));
    std::array<char, 64> text{};
    ASSERT_EQ(info_boot(kBoard, text.data()), KALVESTA_OK);
    EXPECT_STREQ(text.data(), "TARVION-SIM/BOOT/1.0");
    ASSERT_EQ(info_appli(kBoard, text.data()), KALVESTA_OK);
    EXPECT_STREQ(text.data(), "TARVION-SIM/APPLI/3.1/USB");
}

TEST_F(MaintenanceTest, EepromWritesSurviveARestartThroughTheFile) {
    KV_EXPORT_OR_SKIP(write, _WRITE_EEPROM);
    KV_EXPORT_OR_SKIP(write_extended, _WRITE_EEPROM_EXP);
    KV_EXPORT_OR_SKIP(read, _READ_EEPROM);
    ASSERT_NO_FATAL_FAILURE(start());
    const std::array<uint8_t, 6> payload{16, 4, 1, 2, 3, 4}; // address, length, bytes
    ASSERT_EQ(write(kBoard, payload.data(), payload.size()), KALVESTA_OK);
    const std::array<uint8_t, 3> high{9, 8, 7};
    // The address goes in as two bytes in the halves of one word: 0x12 in the upper 16 bits and
    // 0x34 in the lower make 0x1234, which is where the image check at the end finds 9, 8, 7.
    ASSERT_EQ(write_extended(kBoard, high.data(), 0x12u << 16 | 0x34u, high.size()), KALVESTA_OK);
    const std::array<uint8_t, 3> wrong_length{16, 9, 1}; // says 9 bytes, carries 1
    EXPECT_EQ(write(kBoard, wrong_length.data(), wrong_length.size()), KALVESTA_EXCHANGE_FAILED);

    // The restart drops what the board held in memory, so the read below can only succeed on bytes
    // that came back from the file.
    stop();
    ASSERT_NO_FATAL_FAILURE(start());
    // One byte longer than the read asks for, and filled with 0x5A, so a sixth byte written by
    // mistake would show. Reading 5 bytes from 15 gives the erased 15 and then 16 to 19.
    std::array<uint8_t, 6> read_back;
    read_back.fill(0x5A);
    ASSERT_EQ(read(kBoard, read_back.data(), 15, 5), KALVESTA_OK);
    EXPECT_EQ(read_back, (std::array<uint8_t, 6>{0xFF, 1, 2, 3, 4, 0x5A})) << "erased byte, the four written";

    std::ifstream file(scratch_ / "eeprom.bin", std::ios::binary);
    const std::vector<uint8_t> image{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ASSERT_EQ(image.size(), 8192u);
    EXPECT_EQ((std::vector<uint8_t>(image.begin() + 0x1234, image.begin() + 0x1237)), (std::vector<uint8_t>{9, 8, 7}));
}

TEST_F(MaintenanceTest, EepromWriteThatCannotReachItsFileChangesNothing) {
    KV_EXPORT_OR_SKIP(write, _WRITE_EEPROM);
    KV_EXPORT_OR_SKIP(read, _READ_EEPROM);
    // The path is set before the start, so the board comes up with a file whose directory is never
    // created.
    set_environment("KALVESTA_SIM_EEPROM", (scratch_ / "missing-directory" / "eeprom.bin").string());
    ASSERT_NO_FATAL_FAILURE(start());
    const std::array<uint8_t, 3> payload{0, 1, 42};
    EXPECT_EQ(write(kBoard, payload.data(), payload.size()), KALVESTA_EXCHANGE_FAILED);
    // Starts at 0, neither the refused 42 nor the erased 0xFF, so the value checked below must
    // have come from the read.
    uint8_t byte = 0;
    ASSERT_EQ(read(kBoard, &byte, 0, 1), KALVESTA_OK);
    EXPECT_EQ(byte, 0xFF) << "the board keeps what its file holds";
}

TEST_F(MaintenanceTest, RamSelfTestAnswersOneAndItsText) {
    KV_EXPORT_OR_SKIP(self_test, _AUTOTEST_RAM);
    ASSERT_NO_FATAL_FAILURE(start());
    std::array<uint8_t, 32> reply{};
    EXPECT_EQ(self_test(kBoard, nullptr, reply.data()), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(reply.data()), "RAM OK 65536");
}

TEST_F(MaintenanceTest, SerialPortLoopsSentBytesBackToTheNextReceive) {
    KV_EXPORT_OR_SKIP(open, _OPEN_UART_COM);
    KV_EXPORT_OR_SKIP(send, _SEND_UART_COM);
    KV_EXPORT_OR_SKIP(receive, _RECEIVE_UART_COM);
    KV_EXPORT_OR_SKIP(close, _CLOSE_UART_COM);
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(open(kBoard, 9600), KALVESTA_OK);
    const std::string hello = "hello";
    const std::string world = " world";
    // Two sends come before the first receive: 5 and 6 bytes must come back joined, in order, as
    // one reply of 11.
    ASSERT_EQ(send(kBoard, reinterpret_cast<const uint8_t*>(hello.data()), hello.size()), KALVESTA_OK);
    ASSERT_EQ(send(kBoard, reinterpret_cast<const uint8_t*>(world.data()), world.size()), KALVESTA_OK);

    // The export sets this pointer itself; the test only reads through it, for the size given, and
    // does not free it.
    uint8_t* reply = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(receive(kBoard, &reply, &size), KALVESTA_OK);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(reply), size), "hello world");

    ASSERT_EQ(receive(kBoard, &reply, &size), KALVESTA_OK);
    EXPECT_EQ(size, 0u) << "fetched bytes are gone";
    EXPECT_EQ(close(kBoard), KALVESTA_OK);
}

} // namespace
} // namespace kalvesta::e2e
