#pragma once

#include "platform/HotKeyService.h"
#include "platform/host/dbus/AsyncBus.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

namespace platform::host {

// A key binding (platform::keyBinding) as KGlobalAccel writes a shortcut: a Qt key code with Qt's
// modifier bits; none for a key Qt has no code for.
std::optional<std::int32_t> qtKeyCode(std::uint16_t keyCode, std::uint32_t modifiers);

// System-wide hot keys on KDE Plasma through KGlobalAccel (org.kde.kglobalaccel on the session
// bus, in KWin itself on Plasma 5.27 and later): each hot key is an action of our component with
// its shortcut, and KWin takes the press from the focused program and hands it to us as the
// component's globalShortcutPressed signal. A shortcut another component holds answers
// eventHotKeyExistsErr (as far as the shortcuts read at start tell; one taken after that is said
// once in the log when KGlobalAccel refuses it). Everything registered is unregistered when this
// goes. Main thread.
class KGlobalAccelHotKeys final : public HotKeyService {
public:
    static constexpr const char* componentName = "corvane";

    // `log` gets one line for each shortcut KGlobalAccel refuses.
    KGlobalAccelHotKeys(std::shared_ptr<AsyncBus> bus, std::function<void(std::string_view)> log = nullptr,
                        double callTimeoutSeconds = 5);
    ~KGlobalAccelHotKeys() override;
    KGlobalAccelHotKeys(const KGlobalAccelHotKeys&) = delete;
    KGlobalAccelHotKeys& operator=(const KGlobalAccelHotKeys&) = delete;

    // Whether the shortcuts of the other components are known (registering answers
    // eventHotKeyExistsErr for them from then on).
    bool ready() const { return ready_; }
    // Whether KGlobalAccel has set this registration's shortcut.
    bool active(HotKeyRef hotKey) const;

    std::optional<HandlerRef> installHandler(Handler handler) override;
    void removeHandler(HandlerRef handler) override;
    Registration registerHotKey(std::uint16_t keyCode, std::uint32_t modifiers, HotKeyID hotKey) override;
    std::int32_t unregisterHotKey(HotKeyRef hotKey) override;

private:
    struct Grab {
        std::int32_t key = 0;
        HotKeyID id;
        std::string action;
        bool active = false;
    };

    void readTakenShortcuts();
    void pressed(sd_bus_message* signal);
    void say(const std::string& line);

    std::shared_ptr<AsyncBus> bus_;
    std::function<void(std::string_view)> log_;
    double callTimeoutSeconds_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool ready_ = false;
    std::size_t componentsToRead_ = 0;
    std::set<std::int32_t> taken_;
    std::map<HandlerRef, Handler> handlers_;
    HandlerRef nextHandler_ = 1;
    std::map<HotKeyRef, Grab> grabs_;
    HotKeyRef nextGrab_ = 1;
};

} // namespace platform::host

} // namespace corvane
