/*
 * Learns over D-Bus whether a tray host is registered, either on demand or by waiting for one to
 * appear. present() blocks for its answer. The waiting path has two triggers: the watcher service
 * taking its name, which leads to ask(), and its host signal, which goes straight to
 * hostRegistered(). Both meet in hostRegistered(), where done_ lets the callback run only once.
 * Construction sends no question, so a tray that is already there is found through present().
 */
#include "Quillmont/shell/qt/StatusNotifierHostWatch.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace corvane {

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString watcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString hostProperty = QStringLiteral("IsStatusNotifierHostRegistered");

QDBusMessage hostQuestion() {
    QDBusMessage question = QDBusMessage::createMethodCall(watcherService, watcherPath,
                                                           QStringLiteral("org.freedesktop.DBus.Properties"),
                                                           QStringLiteral("Get"));
    question << watcherInterface << hostProperty;
    return question;
}

} // namespace

StatusNotifierHostWatch::StatusNotifierHostWatch(QDBusConnection bus, std::function<void()> appeared, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), appeared_(std::move(appeared)) {
    if (!bus_.isConnected()) return;
    // The watcher comes (a tray starts), then a host registers with it, or both at once.
    watcher_ = std::make_unique<QDBusServiceWatcher>(watcherService, bus_, QDBusServiceWatcher::WatchForRegistration);
    // The service may have a host before its signal can be heard, so its arrival prompts a
    // question too.
    connect(watcher_.get(), &QDBusServiceWatcher::serviceRegistered, this, [this] { ask(); });
    bus_.connect(watcherService, watcherPath, watcherInterface, QStringLiteral("StatusNotifierHostRegistered"), this,
                 SLOT(hostRegistered()));
}

StatusNotifierHostWatch::~StatusNotifierHostWatch() {
    if (bus_.isConnected()) {
        bus_.disconnect(watcherService, watcherPath, watcherInterface, QStringLiteral("StatusNotifierHostRegistered"),
                        this, SLOT(hostRegistered()));
    }
}

bool StatusNotifierHostWatch::present() {
    // The connection test comes first because interface() is null on a closed connection.
    if (!bus_.isConnected() || !bus_.interface()->isServiceRegistered(watcherService)) return false;
    // A panel that hangs must not hold the program's start for long.
    const QDBusMessage answer = bus_.call(hostQuestion(), QDBus::Block, 1000);
    // Get wraps the property in a variant, hence the extra unwrapping; an error, a timeout or an
    // empty reply counts as no tray.
    return answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty() &&
           answer.arguments().first().value<QDBusVariant>().variant().toBool();
}

void StatusNotifierHostWatch::ask() {
    if (done_) return;
    // Parented to the watch, so a question still open at destruction goes with it.
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(hostQuestion()), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *call;
        if (!reply.isError() && reply.value().variant().toBool()) hostRegistered();
    });
}

void StatusNotifierHostWatch::hostRegistered() {
    if (done_) return;
    // Set before the callback runs, so a late reply or a second signal finds the work done.
    done_ = true;
    watcher_.reset();
    if (appeared_) appeared_();
}

} // namespace corvane
