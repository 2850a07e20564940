#include "platform/host/wayland/WaylandConnection.h"
#include "platform/sim/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace corvane {

namespace {

// A compositor's socket that takes the connection and never answers.
class SilentCompositor {
public:
    explicit SilentCompositor(const std::string& path) : path_(path) {
        listening_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        ready_ = listening_ >= 0 &&
                 ::bind(listening_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                 ::listen(listening_, 4) == 0;
    }
    ~SilentCompositor() {
        if (listening_ >= 0) ::close(listening_);
    }
    SilentCompositor(const SilentCompositor&) = delete;
    SilentCompositor& operator=(const SilentCompositor&) = delete;

    bool ready() const { return ready_; }

private:
    std::string path_;
    int listening_ = -1;
    bool ready_ = false;
};

} // namespace

// The start waits a bounded time for a compositor that hangs, says so, and leaves nothing behind
// (the leak checker of this build would fail the test at exit).
TEST(WaylandConnection, ACompositorThatNeverAnswersIsGivenUpOnWithoutLeaks) {
    platform::sim::TemporaryFolder folder;
    const std::string socket = (folder.path() / "wayland-silent").string();
    SilentCompositor compositor(socket);
    ASSERT_TRUE(compositor.ready());
    std::string why;
    auto connection = platform::host::WaylandConnection::open(why, socket, 0.2);
    EXPECT_EQ(connection, nullptr);
    EXPECT_FALSE(why.empty());
}

} // namespace corvane
