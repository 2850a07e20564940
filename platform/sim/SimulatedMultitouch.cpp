/*
 * Hands out the framework's functions as closures that act on shared tables: the device list, and
 * for each trackpad its callbacks, started flag and frame counter. A caller loads the framework,
 * looks functions up, lists the devices, registers a callback and starts a device; deliver() then
 * passes frames to the callbacks of a started one. One non-recursive mutex guards the tables, so
 * available() must be called without it, while trackpad(), label() and record() expect it held.
 * The closures capture this and must not be called after the object is gone.
 */
#include "platform/sim/SimulatedMultitouch.h"

#include <algorithm>

namespace corvane {

namespace platform::sim {

SimulatedTrackpad& SimulatedMultitouch::addTrackpad(bool builtIn) {
    std::lock_guard guard(mutex_);
    // The number comes from the size before insertion, and null entries do not count: a trackpad,
    // a null entry and a second trackpad give the numbers 1 and 2. A deque keeps earlier
    // references valid when it grows at the end, which list_ and the keys of states_ rely on.
    SimulatedTrackpad& trackpad = trackpads_.emplace_back(*this, static_cast<int>(trackpads_.size()) + 1, builtIn);
    list_.push_back(&trackpad);
    // Creates an empty state, because trackpad() recognises a device by its presence in states_.
    states_[&trackpad];
    return trackpad;
}

void SimulatedMultitouch::addNullEntry() {
    std::lock_guard guard(mutex_);
    list_.push_back(nullptr);
}

void SimulatedMultitouch::setLoadable(bool loadable) {
    std::lock_guard guard(mutex_);
    loadable_ = loadable;
}

void SimulatedMultitouch::removeFunction(std::string name) {
    std::lock_guard guard(mutex_);
    missing_.insert(std::move(name));
}

void SimulatedMultitouch::restoreFunction(const std::string& name) {
    std::lock_guard guard(mutex_);
    missing_.erase(name);
}

void SimulatedMultitouch::setDeviceListAvailable(bool available) {
    std::lock_guard guard(mutex_);
    listAvailable_ = available;
}

std::vector<std::string> SimulatedMultitouch::calls() const {
    std::lock_guard guard(mutex_);
    return calls_;
}

void SimulatedMultitouch::clearCalls() {
    std::lock_guard guard(mutex_);
    calls_.clear();
}

bool SimulatedMultitouch::isStarted(const SimulatedTrackpad& trackpad) const {
    std::lock_guard guard(mutex_);
    auto found = states_.find(&trackpad);
    return found != states_.end() && found->second.started;
}

std::size_t SimulatedMultitouch::callbackCount(const SimulatedTrackpad& trackpad) const {
    std::lock_guard guard(mutex_);
    auto found = states_.find(&trackpad);
    return found == states_.end() ? 0 : found->second.callbacks.size();
}

// Decides the lookup alone: a function obtained earlier keeps working after removeFunction().
bool SimulatedMultitouch::available(const char* function) const {
    std::lock_guard guard(mutex_);
    return loaded_ && !missing_.count(function);
}

const SimulatedTrackpad* SimulatedMultitouch::trackpad(MultitouchDevice device) const {
    // The pointer is only compared with the known keys, so an unknown reference is not
    // dereferenced here.
    auto candidate = static_cast<const SimulatedTrackpad*>(device);
    return states_.count(candidate) ? candidate : nullptr;
}

std::string SimulatedMultitouch::label(MultitouchDevice device) const {
    const SimulatedTrackpad* known = trackpad(device);
    return known ? std::to_string(known->number()) : device ? "unknown" : "null";
}

void SimulatedMultitouch::record(std::string call) { calls_.push_back(std::move(call)); }

bool SimulatedMultitouch::load(std::string_view path) {
    std::lock_guard guard(mutex_);
    record("load " + std::string(path));
    // Once set, loaded_ stays set: after a successful load, setLoadable(false) does not make a
    // second load of the same path fail.
    if (loadable_ && path == frameworkPath) {
        loaded_ = true;
    }
    return loaded_ && path == frameworkPath;
}

std::optional<MultitouchFramework::CreateListFunction> SimulatedMultitouch::deviceCreateList() {
    if (!available("MTDeviceCreateList")) {
        return std::nullopt;
    }
    return CreateListFunction([this]() -> std::optional<DeviceList> {
        std::lock_guard guard(mutex_);
        record("MTDeviceCreateList");
        // The call is recorded before this check, so a list that cannot be made still appears in
        // calls().
        if (!listAvailable_) {
            return std::nullopt;
        }
        return DeviceList(list_.begin(), list_.end());
    });
}

std::optional<MultitouchFramework::CallbackFunction> SimulatedMultitouch::registerContactFrameCallback() {
    if (!available("MTRegisterContactFrameCallback")) {
        return std::nullopt;
    }
    return CallbackFunction([this](MultitouchDevice device, ContactFrameCallback callback) {
        std::lock_guard guard(mutex_);
        record("MTRegisterContactFrameCallback " + label(device));
        if (const SimulatedTrackpad* known = trackpad(device)) {
            // A callback registered twice is stored twice and called twice for each frame.
            states_[known].callbacks.push_back(callback);
        }
    });
}

std::optional<MultitouchFramework::CallbackFunction> SimulatedMultitouch::unregisterContactFrameCallback() {
    if (!available("MTUnregisterContactFrameCallback")) {
        return std::nullopt;
    }
    return CallbackFunction([this](MultitouchDevice device, ContactFrameCallback callback) {
        std::lock_guard guard(mutex_);
        record("MTUnregisterContactFrameCallback " + label(device));
        if (const SimulatedTrackpad* known = trackpad(device)) {
            auto& callbacks = states_[known].callbacks;
            // Removes one registration only; of two equal ones, the other remains.
            if (auto found = std::find(callbacks.begin(), callbacks.end(), callback); found != callbacks.end()) {
                callbacks.erase(found);
            }
        }
    });
}

std::optional<MultitouchFramework::StartFunction> SimulatedMultitouch::deviceStart() {
    if (!available("MTDeviceStart")) {
        return std::nullopt;
    }
    return StartFunction([this](MultitouchDevice device, std::int32_t mode) {
        std::lock_guard guard(mutex_);
        record("MTDeviceStart " + label(device) + " " + std::to_string(mode));
        if (const SimulatedTrackpad* known = trackpad(device)) {
            states_[known].started = true;
        }
    });
}

std::optional<MultitouchFramework::StopFunction> SimulatedMultitouch::deviceStop() {
    if (!available("MTDeviceStop")) {
        return std::nullopt;
    }
    return StopFunction([this](MultitouchDevice device) {
        std::lock_guard guard(mutex_);
        record("MTDeviceStop " + label(device));
        if (const SimulatedTrackpad* known = trackpad(device)) {
            states_[known].started = false;
        }
    });
}

std::optional<MultitouchFramework::IsBuiltInFunction> SimulatedMultitouch::deviceIsBuiltIn() {
    if (!available("MTDeviceIsBuiltIn")) {
        return std::nullopt;
    }
    // Not recorded in calls(); an unknown or null device counts as not built in.
    return IsBuiltInFunction([this](MultitouchDevice device) {
        std::lock_guard guard(mutex_);
        const SimulatedTrackpad* known = trackpad(device);
        return known && known->isBuiltIn();
    });
}

int SimulatedMultitouch::deliver(const SimulatedTrackpad& trackpad, const void* records, std::int32_t count,
                                 double timestamp) {
    std::vector<ContactFrameCallback> callbacks;
    std::int32_t frameNumber;
    {
        std::lock_guard guard(mutex_);
        DeviceState& state = states_[&trackpad];
        // A frame for a stopped device takes no number, and stopping does not reset the counter:
        // after two frames, a stop, one dropped frame and a restart, the next frame is number 3.
        if (!state.started) {
            return 0;
        }
        // Copied so that callbacks may register or unregister during delivery without disturbing
        // the loop; one unregistered midway is still called for this frame.
        callbacks = state.callbacks;
        frameNumber = ++state.frameNumber;
    }
    // Called without the framework's lock, as the callback may ask whether a device is built in.
    for (ContactFrameCallback callback : callbacks) {
        callback(trackpad.device(), records, count, timestamp, frameNumber);
    }
    // Zero means that no callback was registered, as the stopped case has already returned.
    return static_cast<int>(callbacks.size());
}

} // namespace platform::sim

} // namespace corvane
