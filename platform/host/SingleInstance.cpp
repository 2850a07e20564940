#include "platform/host/SingleInstance.h"

#include "platform/host/InstanceMessage.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QLocalSocket>
#include <QLockFile>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

namespace corvane {

namespace platform::host {

namespace fs = std::filesystem;

namespace {

// Names the lock and the socket after the home folder, short enough for a socket's path.
std::string nameFor(const fs::path& home) {
    std::error_code error;
    fs::path canonical = fs::weakly_canonical(home, error);
    fs::path normal = (error ? home : canonical).lexically_normal();
    // "/home/ada/" is "/home/ada".
    if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
    QByteArray key = QByteArray::fromStdString(normal.string());
    QByteArray digest = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16);
    return "corvane-" + digest.toStdString();
}

QString qtPath(const fs::path& path) { return QString::fromStdString(path.string()); }

// Whether the peer at the other end of a local socket is a process of this user.
bool peerIsThisUser(int descriptor) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
    return credentials.uid == ::getuid();
}

QByteArray answer() { return QByteArray(instanceAnswer.data(), static_cast<qsizetype>(instanceAnswer.size())); }

std::string errnoText() { return std::strerror(errno); }

// A listening socket at `path`, which only this user may use: it is made under another name and
// then moved into place, so that it is never there with wider rights. -1 with errno on failure.
int listenAt(const fs::path& path) {
    const fs::path building = path.string() + ".new";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (building.string().size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::strcpy(address.sun_path, building.c_str());
    int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (descriptor < 0) return -1;
    ::unlink(building.c_str());
    if (::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(building.c_str(), 0600) != 0 || ::listen(descriptor, SOMAXCONN) != 0 ||
        ::rename(building.c_str(), path.c_str()) != 0) {
        int saved = errno;
        ::unlink(building.c_str());
        ::close(descriptor);
        errno = saved;
        return -1;
    }
    return descriptor;
}

} // namespace

SingleInstance::SingleInstance(fs::path runtimeFolder, const fs::path& home) {
    std::string name = nameFor(home);
    lockPath_ = runtimeFolder / (name + ".lock");
    socketPath_ = runtimeFolder / (name + ".socket");
}

SingleInstance::~SingleInstance() { stopListening(); }

Result<SingleInstance::Claim> SingleInstance::claim() {
    lock_ = std::make_unique<QLockFile>(qtPath(lockPath_));
    // Held for as long as the program runs: only a holder that no longer runs makes it stale.
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0)) {
        if (lock_->error() == QLockFile::LockFailedError) return Claim::running;
        return Error{"The lock " + lockPath_.string() + " couldn\u2019t be taken (" +
                     (lock_->error() == QLockFile::PermissionError ? std::string(std::strerror(EACCES))
                                                                   : std::string("unknown error")) +
                     ")."};
    }
    if (auto listening = listen(); !listening) return listening.error();
    return Claim::first;
}

Status SingleInstance::listen() {
    stopListening();
    // A socket left by a holder that was killed is ours to replace: we hold the lock.
    listener_ = listenAt(socketPath_);
    if (listener_ < 0)
        return Error{"The socket " + socketPath_.string() + " couldn\u2019t be made (" + errnoText() + ")."};
    incoming_ = std::make_unique<QSocketNotifier>(listener_, QSocketNotifier::Read);
    connect(incoming_.get(), &QSocketNotifier::activated, this, [this] { accept(); });
    return Ok{};
}

void SingleInstance::stopListening() {
    if (listener_ < 0) return;
    incoming_.reset();
    ::close(listener_);
    listener_ = -1;
    ::unlink(socketPath_.c_str());
}

void SingleInstance::onStartedAgain(std::function<void(const std::vector<std::string>&)> received) {
    received_ = std::move(received);
}

void SingleInstance::accept() {
    for (;;) {
        int descriptor = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (descriptor >= 0) {
            take(descriptor);
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return;
        // Out of descriptors or memory: the connection stays queued; accepting waits a moment
        // instead of spinning (the socket stays readable) and instead of going away for good.
        incoming_->setEnabled(false);
        QTimer::singleShot(acceptPauseMilliseconds, this, [this] { resumeAccepting(); });
        return;
    }
}

void SingleInstance::resumeAccepting() {
    // The socket is listened on again when it broke or its file is no longer this one.
    struct stat file {};
    int type = 0;
    socklen_t length = sizeof type;
    const bool intact = listener_ >= 0 && ::getsockopt(listener_, SOL_SOCKET, SO_TYPE, &type, &length) == 0 &&
                        ::stat(socketPath_.c_str(), &file) == 0 && S_ISSOCK(file.st_mode);
    if (intact && incoming_) {
        incoming_->setEnabled(true);
        accept();
        return;
    }
    if (!listen()) QTimer::singleShot(acceptPauseMilliseconds, this, [this] { resumeAccepting(); });
}

void SingleInstance::take(int descriptor) {
    if (!peerIsThisUser(descriptor)) {
        ::close(descriptor);
        return;
    }
    if (connections_.size() >= connectionLimit) drop(connections_.front());
    auto* socket = new QLocalSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        ::close(descriptor);
        delete socket;
        return;
    }
    connections_.push_back(socket);
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] { drop(socket); });
    // One that says nothing, or too little, in its time makes room for others.
    QTimer::singleShot(idleMilliseconds, socket, [this, socket] { drop(socket); });
    auto buffer = std::make_shared<std::string>();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
        if (socket->state() != QLocalSocket::ConnectedState) return;
        const QByteArray bytes = socket->readAll();
        buffer->append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        auto message = readInstanceMessage(*buffer);
        if (!message) return;
        if (!*message) return drop(socket);
        // Answered: no longer one of the connections held.
        std::erase(connections_, socket);
        socket->write(answer());
        socket->disconnectFromServer();
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (received_) received_(**message);
    });
}

void SingleInstance::drop(QLocalSocket* socket) {
    auto held = std::find(connections_.begin(), connections_.end(), socket);
    if (held == connections_.end()) return;
    connections_.erase(held);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void SingleInstance::handOver(const std::vector<std::string>& arguments, std::function<void(Status)> done,
                              double timeout) {
    struct Attempt {
        QLocalSocket* socket;
        QByteArray message;
        QByteArray reply;
        std::function<void(Status)> done;
        bool finished = false;
        void finish(Status status) {
            if (finished) return;
            finished = true;
            socket->abort();
            socket->deleteLater();
            done(std::move(status));
        }
    };
    auto attempt = std::make_shared<Attempt>();
    attempt->socket = new QLocalSocket(this);
    attempt->message = QByteArray::fromStdString(instanceMessage(arguments));
    attempt->done = std::move(done);
    QLocalSocket* socket = attempt->socket;
    connect(socket, &QLocalSocket::connected, this, [attempt] { attempt->socket->write(attempt->message); });
    connect(socket, &QLocalSocket::readyRead, this, [attempt] {
        attempt->reply.append(attempt->socket->readAll());
        if (attempt->reply.startsWith(answer())) attempt->finish(Ok{});
    });
    connect(socket, &QLocalSocket::errorOccurred, this, [this, attempt](QLocalSocket::LocalSocketError error) {
        if (attempt->finished) return;
        attempt->reply.append(attempt->socket->readAll());
        if (attempt->reply.startsWith(answer())) return attempt->finish(Ok{});
        // The instance that holds the lock may have only just started: its socket comes right
        // after the lock. And one that holds many connections drops its oldest to make room.
        // Ask again shortly, until the time is up.
        if (error == QLocalSocket::ServerNotFoundError || error == QLocalSocket::ConnectionRefusedError ||
            error == QLocalSocket::PeerClosedError) {
            QTimer::singleShot(50, this, [this, attempt] {
                if (attempt->finished) return;
                attempt->socket->abort();
                attempt->reply.clear();
                attempt->socket->connectToServer(qtPath(socketPath_));
            });
            return;
        }
        attempt->finish(Error{attempt->socket->errorString().toStdString()});
    });
    QTimer::singleShot(static_cast<int>(timeout * 1000), this, [attempt, timeout] {
        attempt->finish(Error{"no answer within " + std::to_string(static_cast<int>(timeout)) + " s"});
    });
    socket->connectToServer(qtPath(socketPath_));
}

Result<fs::path> SingleInstance::runtimeFolder(const XdgFolders::Environment& environment) {
    std::error_code error;
    if (const char* value = environment("XDG_RUNTIME_DIR");
        value && *value && fs::path(value).is_absolute() && fs::is_directory(value, error)) {
        return fs::path(value);
    }
    fs::path temporary = "/tmp";
    if (const char* value = environment("TMPDIR"); value && *value && fs::path(value).is_absolute()) {
        temporary = value;
    }
    fs::path folder = temporary / ("corvane-runtime-" + std::to_string(::getuid()));
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return Error{"The folder " + folder.string() + " couldn\u2019t be made (" + std::strerror(errno) + ")."};
    }
    // Anyone may make a folder below /tmp: only one of this user's own that no one else can
    // enter will do.
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
        (info.st_mode & 077) != 0) {
        return Error{"The folder " + folder.string() + " isn\u2019t a private folder of this user."};
    }
    return folder;
}

Result<fs::path> SingleInstance::runtimeFolder() {
    return runtimeFolder([](const char* name) { return std::getenv(name); });
}

} // namespace platform::host

} // namespace corvane
