/*
 * Builds the protocol's frames and cuts a stream of bytes back into them. Reader keeps the bytes
 * in buffer_ and moves start_ past each message handed out, so several messages in one read need
 * no shifting. The caller takes messages until next() gives none, then asks failed() whether to
 * wait for more or give up.
 */
#include "platform/host/i3/I3Messages.h"

#include <cstring>

namespace corvane {

namespace platform::host::i3ipc {

// The length counts the payload alone: two bytes of payload make a frame of 6 + 4 + 4 + 2 = 16
// bytes that says 2.
std::string encode(std::uint32_t type, std::string_view payload) {
    std::string message(magic);
    const auto length = static_cast<std::uint32_t>(payload.size());
    message.append(reinterpret_cast<const char*>(&length), sizeof length);
    message.append(reinterpret_cast<const char*>(&type), sizeof type);
    message.append(payload);
    return message;
}

void Reader::append(std::string_view bytes) {
    if (failed_) return;
    // What was handed out already goes before the buffer grows.
    if (start_ > 0 && start_ >= buffer_.size() / 2) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
    buffer_.append(bytes);
}

std::optional<Message> Reader::next() {
    if (failed_) return std::nullopt;
    const std::size_t available = buffer_.size() - start_;
    // Compares as much of the magic as has arrived, so wrong bytes fail without waiting for a
    // whole header: "i3-" waits, "i3x" fails.
    const std::size_t seen = std::min(available, magic.size());
    if (std::string_view(buffer_).substr(start_, seen) != magic.substr(0, seen)) {
        fail("a message did not start as the protocol's do");
        return std::nullopt;
    }
    if (available < headerSize) return std::nullopt;
    std::uint32_t length = 0;
    std::uint32_t type = 0;
    // Copied, because the numbers may lie at any alignment in the buffer.
    std::memcpy(&length, buffer_.data() + start_ + magic.size(), sizeof length);
    std::memcpy(&type, buffer_.data() + start_ + magic.size() + sizeof length, sizeof type);
    // Tested before the payload is waited for, so an oversized message is not gathered first.
    if (length > limit_) {
        fail("a message of " + std::to_string(length) + " bytes is larger than any answer expected");
        return std::nullopt;
    }
    // Cannot go below zero after the header test above. With 20 bytes there, 6 follow the header,
    // and a length of 7 waits.
    if (available - headerSize < length) return std::nullopt;
    Message message{.type = type, .payload = buffer_.substr(start_ + headerSize, length)};
    start_ += headerSize + length;
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    }
    return message;
}

void Reader::fail(std::string problem) {
    failed_ = true;
    problem_ = std::move(problem);
    buffer_.clear();
    buffer_.shrink_to_fit();
    start_ = 0;
}

} // namespace platform::host::i3ipc

} // namespace corvane
