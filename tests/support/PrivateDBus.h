#pragma once

#include "support/PrivateDBusDaemon.h"

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QString>

#include <optional>
#include <string>

namespace corvane {

// A private dbus-daemon (PrivateDBusDaemon) with a Qt D-Bus connection to it, on which the test
// offers fake services of its own (the program itself talks sd-bus). Header only: only the Qt
// test binaries include it.
class PrivateDBus {
public:
    // `type` is the bus's type as dbus-daemon's configuration names it: "system" or "session".
    explicit PrivateDBus(const char* type, QString connectionName)
        : connectionName_(std::move(connectionName)), daemon_(type) {
        if (!daemon_.started()) return;
        connection_.emplace(QDBusConnection::connectToBus(QString::fromStdString(daemon_.address()), connectionName_));
        ready_ = connection_->isConnected();
    }
    ~PrivateDBus() {
        connection_.reset();
        QDBusConnection::disconnectFromBus(connectionName_);
    }
    PrivateDBus(const PrivateDBus&) = delete;
    PrivateDBus& operator=(const PrivateDBus&) = delete;

    // Offers `object` at `path` under the well-known name `service`.
    bool offer(const QString& service, const QString& path, QDBusVirtualObject* object) {
        ready_ = ready_ && connection_->registerService(service) && connection_->registerVirtualObject(path, object);
        return ready_;
    }

    bool ready() const { return ready_; }
    const std::string& address() const { return daemon_.address(); }
    QDBusConnection& connection() { return *connection_; }

private:
    QString connectionName_;
    PrivateDBusDaemon daemon_;
    std::optional<QDBusConnection> connection_;
    bool ready_ = false;
};

} // namespace corvane
