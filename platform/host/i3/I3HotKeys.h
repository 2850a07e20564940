#pragma once

#include "platform/HotKeyService.h"
#include "platform/host/i3/I3Connection.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace corvane {

namespace platform::host {

// System-wide hot keys on sway through its IPC: registering binds the combination
// (`bindsym --no-repeat COMBO nop corvane-hotkey-PID-N`), so the compositor keeps the key from the
// focused window, and a press comes back as a binding event naming that command, which reaches
// the handlers on the main thread as the connection is read. Unregistering, and going, unbind
// it. A combination the user's own configuration binds (read with GET_CONFIG) answers
// eventHotKeyExistsErr, as a key another client grabbed does on X11; after the configuration is
// reloaded (which drops bindings made at run time) it is read again and the keys are bound again.
// i3 takes no bindsym at run time: there the X server's key grabs stay. Main thread.
class I3HotKeys final : public HotKeyService {
public:
    using Say = std::function<void(std::string_view line)>;

    I3HotKeys(std::shared_ptr<I3Connection> connection, Say say);
    ~I3HotKeys() override;
    I3HotKeys(const I3HotKeys&) = delete;
    I3HotKeys& operator=(const I3HotKeys&) = delete;

    // Whether the user's configuration has been read (registrations before that cannot tell a
    // taken combination; the start waits for it, with a bound).
    bool configurationRead() const { return configuration_.has_value(); }

    std::optional<HandlerRef> installHandler(Handler handler) override;
    void removeHandler(HandlerRef handler) override;
    Registration registerHotKey(std::uint16_t keyCode, std::uint32_t modifiers, HotKeyID hotKey) override;
    std::int32_t unregisterHotKey(HotKeyRef hotKey) override;

private:
    struct Bound {
        std::string combination;
        std::string normal;
        std::string command;
        HotKeyID id;
    };

    void readConfiguration(bool bindAgain);
    void bind(const Bound& bound);
    void pressed(const nlohmann::json& event);
    void sayOnce(const std::string& kind, const std::string& line);

    std::shared_ptr<I3Connection> connection_;
    Say say_;
    std::optional<std::set<std::string>> configuration_;
    std::map<HandlerRef, Handler> handlers_;
    HandlerRef nextHandler_ = 1;
    std::map<HotKeyRef, Bound> bound_;
    HotKeyRef nextBound_ = 1;
    std::set<std::string> said_;
    Subscription events_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace platform::host

} // namespace corvane
