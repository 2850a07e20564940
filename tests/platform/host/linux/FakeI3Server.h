#pragma once

#include "platform/host/i3/I3Connection.h"
#include "platform/host/i3/I3Messages.h"

#include <nlohmann/json.hpp>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace corvane::test {

// A stand-in for sway's IPC socket in the test's own process: it listens on a socket in a
// temporary folder, takes one connection, reads the requests sent to it so far (never waiting:
// what the client flushed is there at once) and writes the replies and events the test gives.
class FakeI3Server {
public:
    FakeI3Server() {
        char folder[] = "/tmp/corvane-i3-XXXXXX";
        if (!mkdtemp(folder)) return;
        folder_ = folder;
        path_ = folder_ + "/ipc.sock";
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
        if (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 4) != 0) {
            ::close(listener_);
            listener_ = -1;
        }
    }
    ~FakeI3Server() {
        if (client_ >= 0) ::close(client_);
        if (listener_ >= 0) ::close(listener_);
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
    }
    FakeI3Server(const FakeI3Server&) = delete;
    FakeI3Server& operator=(const FakeI3Server&) = delete;

    const std::string& path() const { return path_; }

    // Connects a client and takes its connection.
    std::shared_ptr<platform::host::I3Connection> connect() {
        std::string why;
        auto connection = platform::host::I3Connection::open(why, path_);
        if (connection) client_ = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        connection_ = connection;
        return connection;
    }

    // The requests the client sent since the last call.
    std::vector<platform::host::i3ipc::Message> requests() {
        if (auto connection = connection_.lock()) connection->flush();
        char chunk[65536];
        while (true) {
            const ssize_t got = ::recv(client_, chunk, sizeof chunk, MSG_DONTWAIT);
            if (got <= 0) break;
            reader_.append(std::string_view(chunk, static_cast<std::size_t>(got)));
        }
        std::vector<platform::host::i3ipc::Message> taken;
        while (auto message = reader_.next()) taken.push_back(std::move(*message));
        return taken;
    }
    // The payloads of the requests of one type since the last call (the others are dropped).
    std::vector<std::string> payloads(std::uint32_t type) {
        std::vector<std::string> found;
        for (const auto& message : requests()) {
            if (message.type == type) found.push_back(message.payload);
        }
        return found;
    }

    // Sends raw bytes, then lets the client read them.
    void sendBytes(const std::string& bytes) {
        [[maybe_unused]] auto sent = ::send(client_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (auto connection = connection_.lock()) connection->dispatch();
    }
    void reply(std::uint32_t type, const nlohmann::json& body) {
        sendBytes(platform::host::i3ipc::encode(type, body.dump()));
    }
    void event(std::uint32_t event, const nlohmann::json& body) {
        sendBytes(platform::host::i3ipc::encode(event | platform::host::i3ipc::eventBit, body.dump()));
    }

private:
    std::string folder_;
    std::string path_;
    int listener_ = -1;
    int client_ = -1;
    std::weak_ptr<platform::host::I3Connection> connection_;
    platform::host::i3ipc::Reader reader_;
};

} // namespace corvane::test
