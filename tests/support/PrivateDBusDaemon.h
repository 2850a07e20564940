#pragma once

#include "QtApplication.h"
#include "platform/sim/TemporaryFolder.h"

#include <QProcess>
#include <QString>
#include <QTest>

#include <fstream>
#include <string>

namespace corvane {

// A dbus-daemon of the test's own (Debian's dbus-daemon package) for its length, of the given
// type ("system" or "session"), that lets everyone own and call anything. Header only: only the
// Qt test binaries include it.
class PrivateDBusDaemon {
public:
    explicit PrivateDBusDaemon(const std::string& type) {
        ensureQtApplication();
        const auto config = folder_.path() / "bus.conf";
        address_ = "unix:path=" + (folder_.path() / "bus").string();
        std::ofstream(config) << "<busconfig><type>" << type << "</type><listen>" << address_
                              << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                 "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/><allow own=\"*\"/>"
                                 "</policy></busconfig>";
        daemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                                                      QString::fromStdString("--config-file=" + config.string())});
        started_ = daemon_.waitForStarted(5000) && QTest::qWaitFor([&] { return daemon_.canReadLine(); }, 5000);
    }
    ~PrivateDBusDaemon() {
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }
    PrivateDBusDaemon(const PrivateDBusDaemon&) = delete;
    PrivateDBusDaemon& operator=(const PrivateDBusDaemon&) = delete;

    // Whether it runs and takes connections.
    bool started() const { return started_; }
    const std::string& address() const { return address_; }

private:
    platform::sim::TemporaryFolder folder_;
    std::string address_;
    QProcess daemon_;
    bool started_ = false;
};

} // namespace corvane
