/*
 * Registers global hot keys with KDE's KGlobalAccel over D-Bus and passes its key press signals to
 * the installed handlers. At start it listens for the signal and collects the keys other
 * components hold, so that registerHotKey() can refuse a known conflict at once. A registration is
 * entered in grabs_ first and confirmed later, when the reply to setShortcut shows whether the key
 * was given. A press comes back as an action name, which is matched against grabs_ to find the hot
 * key's id. Bus calls do not wait for their answers, and callbacks check alive_ before using the
 * object.
 */
#include "platform/host/kwin/KGlobalAccelHotKeys.h"

#include "ZadizezIved/Utf8.h"
#include "platform/KeySymbols.h"

#include <qnamespace.h>
#include <systemd/sd-bus.h>

#include <algorithm>
#include <utility>

namespace corvane {

namespace platform::host {

namespace {

constexpr const char* service = "org.kde.kglobalaccel";
constexpr const char* accelPath = "/kglobalaccel";
constexpr const char* accelInterface = "org.kde.KGlobalAccel";
constexpr const char* componentInterface = "org.kde.kglobalaccel.Component";
// KGlobalAccel's setShortcut flags: the action is there now (SetPresent), and the shortcut given
// is the one to use, not one saved from before (NoAutoloading).
constexpr std::uint32_t setPresent = 2;
constexpr std::uint32_t noAutoloading = 4;
// Other components' shortcuts read at start: more are not read.
constexpr std::size_t maximumComponents = 256;

// The Qt key of a key symbol (X and xkbcommon numbering); none for one Qt has no code for.
std::optional<std::int32_t> qtKey(std::uint32_t symbol) {
    // Latin-1's printable symbols are Qt's codes, letters in upper case.
    if (symbol >= 'a' && symbol <= 'z') return static_cast<std::int32_t>(symbol - 'a' + 'A');
    if (symbol >= 0x20 && symbol <= 0x7e) return static_cast<std::int32_t>(symbol);
    // F1 to F35.
    if (symbol >= 0xffbe && symbol <= 0xffe0) return static_cast<std::int32_t>(Qt::Key_F1 + (symbol - 0xffbe));
    struct Named {
        std::uint32_t symbol;
        Qt::Key key;
    };
    // These keys have no common offset between the two numberings, so each is paired by hand.
    // Return and the keypad's Enter stay two different keys, as they are in Qt.
    static constexpr Named named[] = {
        {0xff08, Qt::Key_Backspace}, {0xff09, Qt::Key_Tab},    {0xff0d, Qt::Key_Return}, {0xff13, Qt::Key_Pause},
        {0xff1b, Qt::Key_Escape},    {0xff50, Qt::Key_Home},   {0xff51, Qt::Key_Left},   {0xff52, Qt::Key_Up},
        {0xff53, Qt::Key_Right},     {0xff54, Qt::Key_Down},   {0xff55, Qt::Key_PageUp}, {0xff56, Qt::Key_PageDown},
        {0xff57, Qt::Key_End},       {0xff61, Qt::Key_Print},  {0xff63, Qt::Key_Insert}, {0xff6a, Qt::Key_Help},
        {0xff8d, Qt::Key_Enter},     {0xffff, Qt::Key_Delete},
    };
    for (const auto& entry : named) {
        if (entry.symbol == symbol) return static_cast<std::int32_t>(entry.key);
    }
    return std::nullopt;
}

// KGlobalAccel's name of the action for one of our hot keys.
std::string actionName(const HotKeyID& id) {
    // The name is built only from the id's two numbers, so the same hot key has the same action in
    // every run: signature 7 and id 2 give "hotkey-7-2".
    return "hotkey-" + std::to_string(id.signature) + "-" + std::to_string(id.id);
}

// Appends KGlobalAccel's action id: component, action, and their names for people.
int appendActionId(sd_bus_message* message, const std::string& action) {
    // For an array, sd-bus takes the number of elements before the elements themselves; the 4 must
    // match the strings that follow. A negative result means the append failed.
    return sd_bus_message_append(message, "as", 4, KGlobalAccelHotKeys::componentName, action.c_str(), "Corvane",
                                 action.c_str());
}

} // namespace

// Qt keeps key and modifiers in separate bits of one number, so they can be joined with OR.
// Control, Alt and T give 0x54 | 0x04000000 | 0x08000000 = 0x0c000054. None is returned when the
// key code has no binding or its symbol has no Qt key.
std::optional<std::int32_t> qtKeyCode(std::uint16_t keyCode, std::uint32_t modifiers) {
    auto binding = keyBinding(keyCode, modifiers);
    if (!binding) return std::nullopt;
    auto key = qtKey(binding->symbol);
    if (!key) return std::nullopt;
    std::int32_t code = *key;
    if (binding->shift) code |= static_cast<std::int32_t>(Qt::ShiftModifier);
    if (binding->control) code |= static_cast<std::int32_t>(Qt::ControlModifier);
    if (binding->alt) code |= static_cast<std::int32_t>(Qt::AltModifier);
    if (binding->super) code |= static_cast<std::int32_t>(Qt::MetaModifier);
    return code;
}

KGlobalAccelHotKeys::KGlobalAccelHotKeys(std::shared_ptr<AsyncBus> bus, std::function<void(std::string_view)> log,
                                         double callTimeoutSeconds)
    : bus_(std::move(bus)), log_(std::move(log)), callTimeoutSeconds_(callTimeoutSeconds) {
    std::weak_ptr<bool> alive = alive_;
    // Only KGlobalAccel's own signals of our component: the bus checks the sender.
    const std::string rule = std::string("type='signal',sender='") + service + "',path='/component/" + componentName +
                             "',interface='" + componentInterface + "',member='globalShortcutPressed'";
    auto listened = bus_->listen(rule, [this, alive](sd_bus_message* signal) {
        if (alive.lock()) pressed(signal);
    });
    // A failed subscription is only reported; the rest of the setup still runs.
    if (!listened) say("Hot keys: KGlobalAccel cannot be reached: " + listened.error().description);
    readTakenShortcuts();
}

KGlobalAccelHotKeys::~KGlobalAccelHotKeys() {
    *alive_ = false;
    // Each action is given back to KGlobalAccel. The calls have no reply callback, so nothing
    // returns to the object being destroyed, and each message builder owns a copy of its action
    // name.
    for (const auto& [ref, grab] : grabs_) {
        bus_->call(
            {service, accelPath, accelInterface, "unregister"},
            [action = grab.action](sd_bus_message* m) {
                return sd_bus_message_append(m, "ss", componentName, action.c_str());
            },
            callTimeoutSeconds_, nullptr);
    }
}

void KGlobalAccelHotKeys::say(const std::string& line) {
    if (log_) log_(line);
}

// Works in two rounds: one call lists the components, then one call to each asks for its
// shortcuts. ready_ is set when the last of the second round has been answered. taken_ is a
// picture from the start; keys claimed later show up in the reply to setShortcut instead.
void KGlobalAccelHotKeys::readTakenShortcuts() {
    std::weak_ptr<bool> alive = alive_;
    bus_->call({service, accelPath, accelInterface, "allComponents"}, nullptr, callTimeoutSeconds_,
               [this, alive](Result<sd_bus_message*> reply) {
                   if (!alive.lock()) return;
                   if (!reply) {
                       say("Hot keys: KGlobalAccel does not answer (" + reply.error().description + ")");
                       return;
                   }
                   std::vector<std::string> components;
                   const std::string ours = std::string("/component/") + componentName;
                   if (sd_bus_message_enter_container(*reply, 'a', "o") >= 0) {
                       const char* path = nullptr;
                       while (components.size() < maximumComponents && sd_bus_message_read(*reply, "o", &path) > 0) {
                           // Our own component is left out, since keys kept there from an earlier
                           // run would otherwise count as taken and block their own registration.
                           // The path is copied because the pointer belongs to the reply message.
                           if (path && ours != path) components.emplace_back(path);
                       }
                   }
                   // Set before any call goes out, so that every answer finds the full count to
                   // lower. With no components no answer will come, hence ready_ is set directly.
                   componentsToRead_ = components.size();
                   if (components.empty()) ready_ = true;
                   for (const auto& component : components) {
                       bus_->call({service, component, componentInterface, "allShortcutInfos"}, nullptr,
                                  callTimeoutSeconds_, [this, alive](Result<sd_bus_message*> infos) {
                                      if (!alive.lock()) return;
                                      // (action, its name, component, its name, context, its
                                      // name, keys, default keys) for each action.
                                      if (infos && sd_bus_message_enter_container(*infos, 'a', "(ssssssaiai)") >= 0) {
                                          // sd-bus gives a positive number for an element entered,
                                          // 0 at the end of the array and a negative one on error,
                                          // so the loop ends on both of the latter.
                                          while (sd_bus_message_enter_container(*infos, 'r', "ssssssaiai") > 0) {
                                              for (int skipped = 0; skipped < 6; ++skipped)
                                                  sd_bus_message_skip(*infos, "s");
                                              if (sd_bus_message_enter_container(*infos, 'a', "i") >= 0) {
                                                  std::int32_t key = 0;
                                                  while (sd_bus_message_read(*infos, "i", &key) > 0) {
                                                      // A 0 stands for no key and would say nothing about
                                                      // a conflict.
                                                      if (key != 0) taken_.insert(key);
                                                  }
                                                  sd_bus_message_exit_container(*infos);
                                              }
                                              // The default keys are passed over, as only the keys
                                              // in use now can conflict. Each container must be
                                              // read to its end and left before the next element
                                              // can be entered.
                                              sd_bus_message_skip(*infos, "ai");
                                              sd_bus_message_exit_container(*infos);
                                          }
                                      }
                                      // A failed answer counts down as well, so one component that
                                      // does not reply cannot hold ready_ back.
                                      if (componentsToRead_ > 0 && --componentsToRead_ == 0) ready_ = true;
                                  });
                   }
               });
}

// False for an unknown hot key, and also for a registered one until KGlobalAccel has confirmed its
// key.
bool KGlobalAccelHotKeys::active(HotKeyRef hotKey) const {
    auto found = grabs_.find(hotKey);
    return found != grabs_.end() && found->second.active;
}

std::optional<HotKeyService::HandlerRef> KGlobalAccelHotKeys::installHandler(Handler handler) {
    if (!handler) return std::nullopt;
    const HandlerRef ref = nextHandler_++;
    handlers_.emplace(ref, std::move(handler));
    return ref;
}

void KGlobalAccelHotKeys::removeHandler(HandlerRef handler) { handlers_.erase(handler); }

// noErr means the request was accepted here and sent, not that the key works yet; active() tells
// that once the reply is in. A key Qt cannot express is refused, and so is a key or an id already
// in use.
HotKeyService::Registration KGlobalAccelHotKeys::registerHotKey(std::uint16_t keyCode, std::uint32_t modifiers,
                                                                HotKeyID hotKey) {
    auto key = qtKeyCode(keyCode, modifiers);
    if (!key) return {eventHotKeyInvalidErr, std::nullopt};
    const std::string action = actionName(hotKey);
    for (const auto& [ref, grab] : grabs_) {
        if (grab.key == *key || grab.action == action) return {eventHotKeyExistsErr, std::nullopt};
    }
    if (taken_.contains(*key)) return {eventHotKeyExistsErr, std::nullopt};
    const HotKeyRef ref = nextGrab_++;
    // Entered before the calls, so that a second registration of the same key is refused while the
    // first still waits for its answer.
    grabs_.emplace(ref, Grab{*key, hotKey, action, false});
    std::weak_ptr<bool> alive = alive_;
    bus_->call(
        {service, accelPath, accelInterface, "doRegister"},
        [action](sd_bus_message* m) { return appendActionId(m, action); }, callTimeoutSeconds_, nullptr);
    // Sent after doRegister, because the action has to exist before it can be given a shortcut.
    bus_->call(
        {service, accelPath, accelInterface, "setShortcut"},
        [action, key = *key](sd_bus_message* m) {
            int result = appendActionId(m, action);
            if (result >= 0) result = sd_bus_message_append(m, "aiu", 1, key, setPresent | noAutoloading);
            return result;
        },
        callTimeoutSeconds_,
        [this, alive, ref, key = *key](Result<sd_bus_message*> reply) {
            if (!alive.lock()) return;
            auto grab = grabs_.find(ref);
            // The hot key may have been unregistered while the call was under way; its reply then
            // has nothing to update.
            if (grab == grabs_.end()) return;
            // The keys KGlobalAccel gave the action: without ours, another component holds it.
            bool given = false;
            if (reply && sd_bus_message_enter_container(*reply, 'a', "i") >= 0) {
                std::int32_t set = 0;
                while (sd_bus_message_read(*reply, "i", &set) > 0) given = given || set == key;
            }
            // Without the key the grab stays in grabs_, inactive, and goes on blocking its key and
            // action name until unregisterHotKey() removes it.
            grab->second.active = given;
            if (!given && reply) {
                say("Hot keys: another program holds the shortcut of " + grab->second.action +
                    " in KDE's global shortcuts; it does nothing for Corvane.");
            } else if (!given) {
                say("Hot keys: KGlobalAccel did not set the shortcut of " + grab->second.action + " (" +
                    printableText(reply.error().description, 200) + ")");
            }
        });
    return {noErr, ref};
}

std::int32_t KGlobalAccelHotKeys::unregisterHotKey(HotKeyRef hotKey) {
    auto found = grabs_.find(hotKey);
    if (found == grabs_.end()) return eventHotKeyInvalidErr;
    // The action name is copied into the builder, which therefore does not depend on the grab
    // erased below.
    bus_->call(
        {service, accelPath, accelInterface, "unregister"},
        [action = found->second.action](sd_bus_message* m) {
            return sd_bus_message_append(m, "ss", componentName, action.c_str());
        },
        callTimeoutSeconds_, nullptr);
    grabs_.erase(found);
    return noErr;
}

void KGlobalAccelHotKeys::pressed(sd_bus_message* signal) {
    const char* component = nullptr;
    const char* action = nullptr;
    // Only the two names at the front of the signal are read; the timestamp after them is not
    // needed.
    if (sd_bus_message_read(signal, "ss", &component, &action) < 0 || !component || !action) return;
    if (std::string_view(component) != componentName) return;
    // The id is copied out of the grab, because a handler may unregister the very hot key that was
    // pressed.
    std::optional<HotKeyID> id;
    for (const auto& [ref, grab] : grabs_) {
        if (grab.action == action) id = grab.id;
    }
    if (!id) return;
    // A copy: a handler may remove handlers from within.
    auto handlers = handlers_;
    for (auto& [ref, handler] : handlers) {
        // The first handler that returns noErr has taken the press, and the remaining ones are not
        // asked; any other result passes it on.
        if (handler(*id) == noErr) return;
    }
}

} // namespace platform::host

} // namespace corvane
