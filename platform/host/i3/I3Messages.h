#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

namespace platform::host {

// The framing of sway's and i3's IPC: "i3-ipc", the payload's length and the message's type (two
// 32-bit numbers in the machine's byte order), then the payload, JSON text. Replies carry their
// request's type; events carry their kind with the top bit set.
namespace i3ipc {

inline constexpr std::string_view magic = "i3-ipc";
inline constexpr std::size_t headerSize = magic.size() + 8;

// Requests.
enum Request : std::uint32_t {
    runCommand = 0,
    getWorkspaces = 1,
    subscribe = 2,
    getOutputs = 3,
    getTree = 4,
    getVersion = 7,
    getConfig = 9,
};

// Events (the type with the top bit cleared).
inline constexpr std::uint32_t eventBit = 0x80000000u;
enum Event : std::uint32_t {
    workspaceEvent = 0,
    outputEvent = 1,
    windowEvent = 3,
    bindingEvent = 5,
    shutdownEvent = 6,
};

// One whole message.
std::string encode(std::uint32_t type, std::string_view payload);

struct Message {
    std::uint32_t type = 0;
    std::string payload;

    bool isEvent() const { return (type & eventBit) != 0; }
    std::uint32_t event() const { return type & ~eventBit; }
};

// Cuts the bytes read from the socket into messages. The length comes from the other side and
// is not trusted: a message longer than the bound, or bytes that do not start with the magic,
// make the stream unreadable for good (failed()), and nothing more is taken from it.
class Reader {
public:
    // A whole tree of a busy desktop is some megabytes; far past that is no desktop's answer.
    static constexpr std::size_t defaultLimit = 64u << 20;

    explicit Reader(std::size_t limit = defaultLimit) : limit_(limit) {}

    void append(std::string_view bytes);
    // The next whole message; none until one has arrived, or once the stream failed.
    std::optional<Message> next();
    bool failed() const { return failed_; }
    // Why it failed, in a few words.
    const std::string& problem() const { return problem_; }

private:
    void fail(std::string problem);

    std::size_t limit_;
    std::string buffer_;
    std::size_t start_ = 0;
    bool failed_ = false;
    std::string problem_;
};

} // namespace i3ipc

} // namespace platform::host

} // namespace corvane
