#include "platform/host/SingleInstance.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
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
bool peerIsThisUser(const QLocalSocket& socket) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    int descriptor = static_cast<int>(socket.socketDescriptor());
    if (::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
    return credentials.uid == ::getuid();
}

constexpr char answer[] = "ok\n";

} // namespace

SingleInstance::SingleInstance(fs::path runtimeFolder, const fs::path& home) {
    std::string name = nameFor(home);
    lockPath_ = runtimeFolder / (name + ".lock");
    socketPath_ = runtimeFolder / (name + ".socket");
}

SingleInstance::~SingleInstance() {
    if (server_) server_->close();
}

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
    // A socket left by a holder that was killed is ours to replace now.
    QLocalServer::removeServer(qtPath(socketPath_));
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(qtPath(socketPath_))) {
        std::string reason = server_->errorString().toStdString();
        delete server_;
        server_ = nullptr;
        return Error{"The socket " + socketPath_.string() + " couldn\u2019t be made (" + reason + ")."};
    }
    connect(server_, &QLocalServer::newConnection, this, [this] { accept(); });
    return Claim::first;
}

void SingleInstance::onStartedAgain(std::function<void(const std::vector<std::string>&)> received) {
    received_ = std::move(received);
}

void SingleInstance::accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(*socket)) {
            socket->abort();
            continue;
        }
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            qsizetype end = buffer->indexOf('\n');
            if (end < 0) {
                if (static_cast<std::size_t>(buffer->size()) > maximumMessage) socket->abort();
                return;
            }
            std::vector<std::string> arguments;
            auto message = nlohmann::json::parse(buffer->constData(), buffer->constData() + end, nullptr, false);
            bool wellFormed = message.is_array() && !message.empty();
            for (const auto& argument : message.is_array() ? message : nlohmann::json::array()) {
                if (!argument.is_string()) wellFormed = false;
                if (wellFormed) arguments.push_back(argument.get<std::string>());
            }
            buffer->clear();
            if (!wellFormed) {
                socket->abort();
                return;
            }
            socket->write(answer, sizeof answer - 1);
            socket->disconnectFromServer();
            if (received_) received_(arguments);
        });
    }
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
    attempt->message = QByteArray::fromStdString(nlohmann::json(arguments).dump() + "\n");
    attempt->done = std::move(done);
    QLocalSocket* socket = attempt->socket;
    connect(socket, &QLocalSocket::connected, this, [attempt] { attempt->socket->write(attempt->message); });
    connect(socket, &QLocalSocket::readyRead, this, [attempt] {
        attempt->reply.append(attempt->socket->readAll());
        if (attempt->reply.startsWith(answer)) attempt->finish(Ok{});
    });
    connect(socket, &QLocalSocket::errorOccurred, this, [this, attempt](QLocalSocket::LocalSocketError error) {
        if (attempt->finished) return;
        // The instance that holds the lock may have only just started: its socket comes right
        // after the lock. Ask again shortly, until the time is up.
        if (error == QLocalSocket::ServerNotFoundError || error == QLocalSocket::ConnectionRefusedError) {
            QTimer::singleShot(50, this, [this, attempt] {
                if (!attempt->finished) attempt->socket->connectToServer(qtPath(socketPath_));
            });
            return;
        }
        attempt->reply.append(attempt->socket->readAll());
        if (attempt->reply.startsWith(answer)) return attempt->finish(Ok{});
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
