#pragma once

#include "platform/sim/TemporaryFolder.h"
#include "support/QtApplication.h"

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QTest>

#include <fstream>
#include <optional>
#include <string>

namespace corvane {

// A private dbus-daemon (Debian's dbus-daemon) for a test's length, on which the test offers fake
// services of its own through Qt's D-Bus (the program itself talks sd-bus). Header only: only the
// Qt test binaries include it.
class PrivateDBus {
public:
    // `type` is the bus's type as dbus-daemon's configuration names it: "system" or "session".
    explicit PrivateDBus(const char* type, QString connectionName) : connectionName_(std::move(connectionName)) {
        ensureQtApplication();
        const auto config = folder_.path() / "bus.conf";
        address_ = "unix:path=" + (folder_.path() / "bus").string();
        std::ofstream(config) << "<busconfig><type>" << type << "</type><listen>" << address_
                              << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                 "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/><allow own=\"*\"/>"
                                 "</policy></busconfig>";
        daemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                                                      QString::fromStdString("--config-file=" + config.string())});
        if (!daemon_.waitForStarted(5000) || !QTest::qWaitFor([&] { return daemon_.canReadLine(); }, 5000)) return;
        connection_.emplace(QDBusConnection::connectToBus(QString::fromStdString(address_), connectionName_));
        ready_ = connection_->isConnected();
    }
    ~PrivateDBus() {
        connection_.reset();
        QDBusConnection::disconnectFromBus(connectionName_);
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }
    PrivateDBus(const PrivateDBus&) = delete;
    PrivateDBus& operator=(const PrivateDBus&) = delete;

    // Offers `object` at `path` under the well-known name `service`.
    bool offer(const QString& service, const QString& path, QDBusVirtualObject* object) {
        ready_ = ready_ && connection_->registerService(service) && connection_->registerVirtualObject(path, object);
        return ready_;
    }

    bool ready() const { return ready_; }
    const std::string& address() const { return address_; }
    QDBusConnection& connection() { return *connection_; }

private:
    QString connectionName_;
    platform::sim::TemporaryFolder folder_;
    std::string address_;
    QProcess daemon_;
    std::optional<QDBusConnection> connection_;
    bool ready_ = false;
};

} // namespace corvane
