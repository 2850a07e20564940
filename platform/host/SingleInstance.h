#pragma once

#include "ZadizezIved/Result.h"
#include "platform/host/freedesktop/XdgFolders.h"

#include <QObject>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLocalSocket;
class QLockFile;
class QSocketNotifier;

namespace corvane {

namespace platform::host {

// One running program per user and home folder, as desktop programs do: two instances would
// save over each other's files. The first start takes a lock in the user's runtime folder (a
// lock whose holder no longer runs is taken over) and listens on a local socket beside it; a
// later start finds the lock held and hands its command line over that socket instead of
// running. Only the user's own processes are heard, and none of them can wear the socket out: a
// few connections are held at once, each for a second at most, and a socket that cannot accept
// (no descriptors left) waits a moment instead of going away. Main thread; needs a Qt event loop.
class SingleInstance final : public QObject {
public:
    // The lock and the socket go to `runtimeFolder` (one private to the user), named after the
    // home folder, so that each home has its own instance.
    SingleInstance(std::filesystem::path runtimeFolder, const std::filesystem::path& home);
    ~SingleInstance() override;
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    enum class Claim {
        // This is the one instance: later starts are heard.
        first,
        // Another instance runs: hand the command line over to it.
        running,
    };
    // Takes the lock and listens. An error when neither could be settled (the folder cannot be
    // written, the socket cannot be made): the caller may run unguarded.
    Result<Claim> claim();

    // On the first instance: each later start's command line (its program name first), on the
    // main thread.
    void onStartedAgain(std::function<void(const std::vector<std::string>& arguments)> received);

    // On a later start: hands the command line to the running instance. `done` is called once,
    // from the event loop: Ok once the instance has it, or why it could not be handed over
    // within `timeout` seconds.
    void handOver(const std::vector<std::string>& arguments, std::function<void(Status)> done, double timeout = 5);

    // The user's runtime folder: $XDG_RUNTIME_DIR when it names an absolute folder; otherwise
    // (a session without one, such as a login over ssh or a container) a folder of this user's
    // own below the temporary folder ($TMPDIR, else /tmp), made private when missing. An error
    // when the fallback exists but is not this user's private folder.
    static Result<std::filesystem::path> runtimeFolder(const XdgFolders::Environment& environment);
    static Result<std::filesystem::path> runtimeFolder();

    // The lock and socket files, for tests.
    const std::filesystem::path& lockPath() const { return lockPath_; }
    const std::filesystem::path& socketPath() const { return socketPath_; }

    // The most connections held at once: the oldest makes room for a new one.
    static constexpr std::size_t connectionLimit = 16;
    // How long a connection may take to send its command line before it is dropped.
    static constexpr int idleMilliseconds = 1000;
    // How long accepting waits when the process is out of descriptors or memory.
    static constexpr int acceptPauseMilliseconds = 100;
    // The connections held now, for tests.
    std::size_t connectionCount() const { return connections_.size(); }

private:
    Status listen();
    void stopListening();
    void accept();
    void resumeAccepting();
    void take(int descriptor);
    void drop(QLocalSocket* socket);

    std::filesystem::path lockPath_;
    std::filesystem::path socketPath_;
    std::unique_ptr<QLockFile> lock_;
    int listener_ = -1;
    std::unique_ptr<QSocketNotifier> incoming_;
    // Oldest first.
    std::deque<QLocalSocket*> connections_;
    std::function<void(const std::vector<std::string>&)> received_;
};

} // namespace platform::host

} // namespace corvane
