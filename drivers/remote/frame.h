// The remote boards' wire format. Every WebSocket message (binary) is one frame: a fixed
// 24-byte header, then the body, whose bytes for a driver call are the call's arguments and
// blocks as the host gave them and as the driver answered them. Little-endian throughout.
//
//   offset 0  u8   version        kProtocolVersion; a peer refuses any other
//   offset 1  u8   call           FrameCall
//   offset 2  u16  flags          FrameFlag bits
//   offset 4  u32  length         the body's bytes; the message holds exactly these
//   offset 8  u64  session        0 until the server has named the session
//   offset 16 u64  request        the client's request id; only increases within a session
//
// After the hello, every message carries a seal after the body (seal.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kalvesta::remote {

inline constexpr uint8_t kProtocolVersion = 2; // 2: messages after the hello are sealed
inline constexpr size_t kHeaderSize = 24;
// The largest body either side takes: far more than a block read's 4,036 bytes, small
// enough that a hostile peer cannot make the other hold much.
inline constexpr uint32_t kMostBody = 1u << 20;

enum class FrameCall : uint8_t {
    // The seven driver calls, in the order of tarvion/driver_calls.def, from 1.
    LoadMeasDrivers = 1,
    EnumMeasDrivers,
    InitialiseMeasBoard,
    ResetMeasBoard,
    CleanupMeas,
    SendMeasBoardCmd,
    GetMeasBoardResult,
    // The session's own traffic.
    Challenge = 16, // server to client on connect: the nonce to prove the key against
    Hello,          // client: its name, the session it resumes, the proof
    Welcome,        // server: the session, its resume token, the lease, whether it holds a board
    Acquire,        // client: a board and how long to wait for it
    Release,        // client: lets its board go
    Ping,           // client: renews the lease; answered with a reply
    // Watching a board without holding it (watch.h). Added after version 2 without raising it:
    // the frames of every other call are as they were, and a server without them refuses the
    // first ("unknown call 22") and closes the connection.
    Watch,        // client: the board to watch; the reply's body is the board's lease (JSON)
    WatchedLease, // server to a watcher: the board's lease, whenever it changed (JSON)
    WatchedCall,  // server to a watcher: a served driver call, its served log line (JSON)
    WatchMissed,  // server to a watcher: how many events it was too slow to be sent (JSON)
};

enum FrameFlag : uint16_t {
    kReply = 1,   // an answer to the request with the same id
    kRefused = 2, // the request was not carried out; the body is the reason (UTF-8)
};

struct FrameHeader {
    uint8_t version = kProtocolVersion;
    FrameCall call = FrameCall::Ping;
    uint16_t flags = 0;
    uint32_t length = 0;
    uint64_t session = 0;
    uint64_t request = 0;
};

struct Frame {
    FrameHeader header;
    std::span<const uint8_t> body; // into the decoded message
};

// The reason a message is not a frame, or nothing when frame holds it.
struct Decoded {
    std::optional<Frame> frame;
    std::string error;
};

[[nodiscard]] bool is_known_call(uint8_t call);
[[nodiscard]] bool is_driver_call(FrameCall call);

// Decodes one whole message: a known version and call, known flags, a length that is the
// body's and no larger than kMostBody.
[[nodiscard]] Decoded decode_frame(std::span<const uint8_t> message);
// The message for header (whose length is set from body) and body.
[[nodiscard]] std::vector<uint8_t> encode_frame(FrameHeader header, std::span<const uint8_t> body);

// Reading and writing a body's fields in order. A reader that runs past the end, or is left
// with bytes over, fails: the body was not what its call says.
class BodyWriter {
  public:
    BodyWriter& u8(uint8_t value);
    BodyWriter& u32(uint32_t value);
    BodyWriter& u64(uint64_t value);
    BodyWriter& bytes(std::span<const uint8_t> data);
    // A text of at most 255 bytes, its length first.
    BodyWriter& text(const std::string& value);
    [[nodiscard]] std::vector<uint8_t>& data() { return data_; }

  private:
    std::vector<uint8_t> data_;
};

class BodyReader {
  public:
    explicit BodyReader(std::span<const uint8_t> body) : body_(body) {}
    uint8_t u8();
    uint32_t u32();
    uint64_t u64();
    // The next size bytes (empty, and failed, when fewer remain).
    std::span<const uint8_t> bytes(size_t size);
    std::string text();
    // A byte that is 0 or 1; any other fails the body.
    bool flag();
    // Marks the body as not what its call says.
    void fail() { ok_ = false; }
    std::span<const uint8_t> rest();
    // Whether every field was there and nothing is left over.
    [[nodiscard]] bool done() const { return ok_ && at_ == body_.size(); }

  private:
    std::span<const uint8_t> body_;
    size_t at_ = 0;
    bool ok_ = true;
};

} // namespace kalvesta::remote
