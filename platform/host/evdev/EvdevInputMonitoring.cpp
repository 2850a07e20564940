/*
 * Turns key events of all attached keyboards into key-down events that carry only modifier flags.
 * One epoll descriptor gathers the keyboards' streams and the source's change notices, told apart
 * by tag. The first tap switches the reading on and the loss of the last switches it off; in
 * between, dispatch() drains what is ready, rescans if devices changed, and only then calls the
 * taps.
 */
#include "platform/host/evdev/EvdevInputMonitoring.h"

#include "platform/host/evdev/EvdevKeys.h"

#include <linux/input.h>
#include <sys/epoll.h>
#include <unistd.h>
#include <array>
#include <vector>

namespace corvane {

namespace platform::host {

namespace {

constexpr std::uint64_t changesTag = 0;

// Watches level-triggered: a descriptor left with unread events shows up again at the next
// epoll_wait. The tag comes back with each readiness and names the keyboard.
void watch(int epoll, int descriptor, std::uint64_t tag) {
    epoll_event wanted{};
    wanted.events = EPOLLIN;
    wanted.data.u64 = tag;
    (void)::epoll_ctl(epoll, EPOLL_CTL_ADD, descriptor, &wanted);
}

void unwatch(int epoll, int descriptor) { (void)::epoll_ctl(epoll, EPOLL_CTL_DEL, descriptor, nullptr); }

// The path alone is not enough: a node name can be taken over by another device after a replug,
// and then the identity differs.
bool sameDevice(const DeviceDescription& a, const DeviceDescription& b) {
    return a.node == b.node && a.nodeIdentity == b.nodeIdentity;
}

} // namespace

EvdevInputMonitoring::EvdevInputMonitoring(KeyboardSource& source)
    : source_(source), epoll_(::epoll_create1(EPOLL_CLOEXEC)) {}

EvdevInputMonitoring::~EvdevInputMonitoring() {
    closeAll();
    if (epoll_ >= 0) ::close(epoll_);
}

bool EvdevInputMonitoring::preflightListenEventAccess() { return epoll_ >= 0 && source_.readable(); }

std::unique_ptr<EventTap> EvdevInputMonitoring::createKeyDownListenTap(KeyDownCallback callback) {
    if (epoll_ < 0) return nullptr;
    return taps_.add(std::move(callback), [this] { follow(); });
}

// Acts only on the step between no tap and some. Adding a second tap leaves wanted equal to
// reading_, so nothing is reopened.
void EvdevInputMonitoring::follow() {
    const bool wanted = !taps_.empty();
    if (wanted == reading_) return;
    reading_ = wanted;
    if (!reading_) {
        closeAll();
        return;
    }
    if (source_.changes() >= 0) watch(epoll_, source_.changes(), changesTag);
    rescan();
}

// Unwatches before clearing, while the streams can still be asked for their descriptors.
void EvdevInputMonitoring::closeAll() {
    for (auto& [tag, keyboard] : keyboards_) unwatch(epoll_, keyboard.stream->descriptor());
    keyboards_.clear();
    if (source_.changes() >= 0) unwatch(epoll_, source_.changes());
}

// Drops the keyboards that are gone, then opens the new ones. One that stayed keeps its stream and
// its held modifiers.
void EvdevInputMonitoring::rescan() {
    const std::vector<DeviceDescription> attached = source_.keyboards();
    std::erase_if(keyboards_, [&](auto& entry) {
        for (const auto& keyboard : attached) {
            if (sameDevice(keyboard, entry.second.description)) return false;
        }
        unwatch(epoll_, entry.second.stream->descriptor());
        return true;
    });
    for (const DeviceDescription& keyboard : attached) {
        // The source leaves this program's own device out; a test's source may not.
        if (!isUsersKeyboard(keyboard)) continue;
        bool known = false;
        for (const auto& [tag, read] : keyboards_) known = known || sameDevice(keyboard, read.description);
        if (known) continue;
        auto stream = source_.open(keyboard);
        // A keyboard that does not open is not recorded, so the next rescan tries it again.
        if (!stream) continue;
        const std::uint64_t tag = nextTag_++;
        watch(epoll_, stream->descriptor(), tag);
        keyboards_.emplace(tag, Keyboard{keyboard, std::move(stream), {}});
    }
}

void EvdevInputMonitoring::dispatch() {
    if (epoll_ < 0 || !reading_) return;
    std::array<epoll_event, 16> ready{};
    // Takes at most 16 ready descriptors without waiting; the others stay ready for the next call.
    // A failure gives -1 and the loop is skipped.
    const int count = ::epoll_wait(epoll_, ready.data(), static_cast<int>(ready.size()), 0);
    bool changed = false;
    std::vector<std::uint64_t> keyDowns; // the flags of each key pressed, in order
    for (int i = 0; i < count; ++i) {
        const std::uint64_t tag = ready[static_cast<std::size_t>(i)].data.u64;
        if (tag == changesTag) {
            changed = source_.takeChanges() || changed;
            continue;
        }
        auto found = keyboards_.find(tag);
        if (found == keyboards_.end()) continue;
        if (!read(found->second, keyDowns)) {
            unwatch(epoll_, found->second.stream->descriptor());
            keyboards_.erase(found);
        }
    }
    if (changed) rescan();
    // Last: a tap's callback may end the reading.
    for (std::uint64_t held : keyDowns) {
        KeyboardEvent keyDown;
        keyDown.keyCode = 0xFFFF;
        keyDown.keyDown = true;
        keyDown.flags = held;
        taps_.deliver(keyDown);
    }
}

bool EvdevInputMonitoring::read(Keyboard& keyboard, std::vector<std::uint64_t>& keyDowns) {
    std::vector<KernelEvent> events;
    auto outcome = keyboard.stream->read(events);
    // libevdev may hold events the descriptor no longer shows: those are read now, within bounds.
    for (int more = 0; more < 8 && outcome == EventStream::Outcome::more; ++more)
        outcome = keyboard.stream->read(events);
    for (const KernelEvent& event : events) {
        if (event.type == EV_SYN && event.code == SYN_DROPPED) {
            // What was held is no longer known.
            keyboard.modifiersDown.clear();
            continue;
        }
        // Codes from BTN_MISC up are buttons, and code 0 is reserved; neither counts as typing.
        if (event.type != EV_KEY || event.code == 0 || event.code >= BTN_MISC) continue;
        if (modifierFlag(event.code) != 0) {
            if (event.value == 0)
                keyboard.modifiersDown.erase(event.code);
            else
                keyboard.modifiersDown.insert(event.code);
        } else if (event.value != 0) {
            // Taken at this point in the event order: Shift down, a letter, Shift up in one read
            // still gives the letter with Shift.
            keyDowns.push_back(flags());
        }
    }
    return outcome != EventStream::Outcome::ended;
}

// Joins the modifiers of all keyboards, so Shift on one counts for a letter on another. Keys are
// held by code, so releasing left Shift keeps the flag while right Shift is down.
std::uint64_t EvdevInputMonitoring::flags() const {
    std::uint64_t held = 0;
    for (const auto& [tag, keyboard] : keyboards_) {
        for (std::uint16_t key : keyboard.modifiersDown) held |= modifierFlag(key);
    }
    return held;
}

} // namespace platform::host

} // namespace corvane
