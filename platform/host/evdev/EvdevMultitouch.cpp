/*
 * Hands out touchpads as opaque references and moves their frames from reader threads to
 * registered callbacks. Listing creates a Device per touchpad; the other functions find it again
 * by its address, register callbacks with it, and start or stop its reader. Devices are only added
 * to the list, never removed, which keeps references and the raw pointers from find() valid after
 * the list's lock is released. Each Device has one lock for its callbacks and another for its
 * reading state.
 */
#include "platform/host/evdev/EvdevMultitouch.h"

#include <algorithm>
#include <cstring>

namespace corvane {

namespace platform::host {

// One touchpad as the framework hands it out.
class EvdevMultitouch::Device {
public:
    explicit Device(DeviceDescription description)
        : description_(std::move(description)), builtIn_(isBuiltInBus(description_.bus)) {}

    const DeviceDescription& description() const { return description_; }
    bool builtIn() const { return builtIn_; }
    // The reference is the object's own address. It stays the same when devices_ grows, because
    // the list holds pointers to the devices.
    MultitouchDevice reference() const { return this; }

    // A callback registered twice is kept once, so it hears each frame once.
    void add(ContactFrameCallback callback) {
        std::lock_guard guard(mutex_);
        if (std::find(callbacks_.begin(), callbacks_.end(), callback) == callbacks_.end())
            callbacks_.push_back(callback);
    }
    void remove(ContactFrameCallback callback) {
        std::lock_guard guard(mutex_);
        std::erase(callbacks_, callback);
    }

    // Does nothing while a reader exists, even one whose stream has ended: stop() must come before
    // another start. If the source cannot open the touchpad, the device stays unread.
    void start(TouchpadSource& source, const Gone& gone) {
        if (reader_) return;
        auto stream = source.open(description_);
        if (!stream) return;
        // Set before the thread exists. A stream that ends at once sets it to false from that
        // thread, and setting true afterwards would leave waiters waiting.
        setReading(true);
        reader_ = std::make_unique<DeviceReader>(
            std::move(stream), touchpadGeometry(description_),
            [this](const std::vector<Touch>& touches, double timestamp) { deliver(touches, timestamp); },
            [this, gone](int error) {
                // Told before the state changes, so whoever waits for the end wakes after this
                // handler has returned.
                if (gone) gone(description_, error);
                setReading(false);
            });
    }
    void stop() {
        // Joins the reader's thread, so no frame is delivered after this. A stopped reader does
        // not call its end handler, hence the state is set here too.
        reader_.reset();
        setReading(false);
    }
    bool reading() const {
        std::lock_guard guard(readingMutex_);
        return reading_;
    }
    void waitUntilEnded() const {
        std::unique_lock lock(readingMutex_);
        readingChanged_.wait(lock, [this] { return !reading_; });
    }

private:
    // On the reader's thread. The callbacks run without the lock held: they take the
    // program's own.
    void deliver(const std::vector<Touch>& touches, double timestamp) {
        {
            // The copy lets callbacks register or unregister without a deadlock. One removed while
            // a frame is being delivered may still get that frame.
            std::lock_guard guard(mutex_);
            calling_ = callbacks_;
        }
        for (ContactFrameCallback callback : calling_) callback(reference(), touches, timestamp, frameNumber_);
        ++frameNumber_;
    }

    void setReading(bool reading) {
        std::lock_guard guard(readingMutex_);
        reading_ = reading;
        readingChanged_.notify_all();
    }

    const DeviceDescription description_;
    const bool builtIn_;
    std::mutex mutex_; // guards callbacks_
    std::vector<ContactFrameCallback> callbacks_;
    std::unique_ptr<DeviceReader> reader_;
    mutable std::mutex readingMutex_; // guards reading_
    mutable std::condition_variable readingChanged_;
    bool reading_ = false;
    // The reader thread's own.
    std::vector<ContactFrameCallback> calling_;
    // Goes on counting when the device is stopped and started again; the old thread is joined
    // before a new one uses it.
    std::int32_t frameNumber_ = 0;
};

EvdevMultitouch::EvdevMultitouch(TouchpadSource& source, Gone gone) : source_(source), gone_(std::move(gone)) {}

std::string EvdevMultitouch::goneLine(const DeviceDescription& touchpad, int error) {
    const std::string why = error == 0 ? "its events ended" : std::strerror(error);
    return "multitouch: " + deviceLabel(touchpad) + " stopped sending (" + why + "); it is read again when it is back";
}

// Joins every reader while all members still exist, since frames and end handlers use them.
EvdevMultitouch::~EvdevMultitouch() {
    for (auto& device : devices_) device->stop();
}

// Only compares addresses, so a null or unknown reference is never followed and gives null.
EvdevMultitouch::Device* EvdevMultitouch::find(MultitouchDevice device) const {
    std::lock_guard guard(mutex_);
    for (const auto& candidate : devices_) {
        if (candidate->reference() == device) return candidate.get();
    }
    return nullptr;
}

const DeviceDescription* EvdevMultitouch::description(MultitouchDevice device) const {
    const Device* found = find(device);
    return found ? &found->description() : nullptr;
}

bool EvdevMultitouch::isReading(MultitouchDevice device) const {
    const Device* found = find(device);
    return found && found->reading();
}

void EvdevMultitouch::waitUntilEnded(MultitouchDevice device) const {
    if (const Device* found = find(device)) found->waitUntilEnded();
}

void EvdevMultitouch::waitUntilIdle() const {
    std::vector<const Device*> devices;
    {
        // Held only to copy the pointers. Waiting under it would block every find(), and with it
        // registering and stopping, until the devices end.
        std::lock_guard guard(mutex_);
        for (const auto& device : devices_) devices.push_back(device.get());
    }
    for (const Device* device : devices) device->waitUntilEnded();
}

bool EvdevMultitouch::load(std::string_view) { return true; }

std::optional<MultitouchFramework::CreateListFunction> EvdevMultitouch::deviceCreateList() {
    // Each call makes new devices, also for touchpads listed before; the earlier ones stay with
    // their callbacks and readers.
    return CreateListFunction([this]() -> std::optional<DeviceList> {
        DeviceList list;
        for (DeviceDescription& touchpad : source_.touchpads()) {
            // A description that cannot be right is not read, whichever source passed it on.
            if (whyNotRead(touchpad)) continue;
            auto device = std::make_unique<Device>(std::move(touchpad));
            list.push_back(device->reference());
            std::lock_guard guard(mutex_);
            devices_.push_back(std::move(device));
        }
        return list;
    });
}

std::optional<MultitouchFramework::CallbackFunction> EvdevMultitouch::registerContactFrameCallback() {
    return CallbackFunction([this](MultitouchDevice device, ContactFrameCallback callback) {
        if (Device* found = find(device)) found->add(callback);
    });
}

std::optional<MultitouchFramework::CallbackFunction> EvdevMultitouch::unregisterContactFrameCallback() {
    return CallbackFunction([this](MultitouchDevice device, ContactFrameCallback callback) {
        if (Device* found = find(device)) found->remove(callback);
    });
}

std::optional<MultitouchFramework::StartFunction> EvdevMultitouch::deviceStart() {
    // The second argument, a number, is not used.
    return StartFunction([this](MultitouchDevice device, std::int32_t) {
        if (Device* found = find(device)) found->start(source_, gone_);
    });
}

std::optional<MultitouchFramework::StopFunction> EvdevMultitouch::deviceStop() {
    return StopFunction([this](MultitouchDevice device) {
        if (Device* found = find(device)) found->stop();
    });
}

std::optional<MultitouchFramework::IsBuiltInFunction> EvdevMultitouch::deviceIsBuiltIn() {
    // Asked from the frame callback under the program's recognizer lock, which must not wait for
    // another lock: the reference is one this framework handed out (the callback passes back
    // what it received), and a device is never freed while the framework lives.
    return IsBuiltInFunction(
        [](MultitouchDevice device) { return device != nullptr && static_cast<const Device*>(device)->builtIn(); });
}

} // namespace platform::host

} // namespace corvane
