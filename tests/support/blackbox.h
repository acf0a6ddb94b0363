// Black-box tests load the shipping library as a host does. This fixture starts the
// board through the real lifecycle exports, writes KALVESTA.INI in a scratch working
// directory, and captures what the library writes to the debug output and message boxes:
// standard error on Linux (one write per piece), OutputDebugStringA and MessageBoxA on
// Windows.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kalvesta.h"
#include "support/driver_script.h"

namespace kalvesta::testing {

struct Captured {
    std::vector<std::string> pieces;
    std::vector<std::string> boxes; // "title: text"
    [[nodiscard]] std::string text() const {
        std::string all;
        for (const std::string& p : pieces) {
            all += p;
        }
        return all;
    }
};

// Starts capturing at construction; take() returns what came since and keeps capturing.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    Captured take();

private:
    int saved_ = -1;
    int reader_ = -1;
};

void write_config(const std::string& content);
void remove_config();

class BlackBoxTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs _WAITBOARDINIT and _APPLI_START with this card kind and trace setting, then
    // forgets their driver calls and trace, so a test sees only its own.
    void start(const char* card = "ISA", bool trace = false, uint32_t delay = 0);
    Captured take() { return capture_->take(); }

private:
    Capture* capture_ = nullptr;
};

} // namespace kalvesta::testing
