#pragma once

#include <QDBusConnection>
#include <QObject>

#include <functional>
#include <memory>

class QDBusServiceWatcher;

namespace corvane {

// Whether a system tray of the freedesktop kind (a StatusNotifierWatcher with a host registered
// with it, on the session bus) is there, and when one appears. Qt decides once, when the first
// tray item is made, whether to hand items to such a tray; the item is to be made no sooner than
// the tray exists. Main thread.
class StatusNotifierHostWatch final : public QObject {
    Q_OBJECT

public:
    // `appeared` is called once, from the event loop, when a tray appears after this was made.
    StatusNotifierHostWatch(QDBusConnection bus, std::function<void()> appeared, QObject* parent = nullptr);
    ~StatusNotifierHostWatch() override;

    // Whether there is a session bus to hear a tray on.
    bool connected() const { return bus_.isConnected(); }
    // Whether a tray is there now (asks the bus, waiting at most a second for the answer).
    bool present();

private Q_SLOTS:
    void hostRegistered();

private:
    void ask();

    QDBusConnection bus_;
    std::function<void()> appeared_;
    std::unique_ptr<QDBusServiceWatcher> watcher_;
    bool done_ = false;
};

} // namespace corvane
