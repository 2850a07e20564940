/*
 * Runs the contact callback on the trackpads and decodes the raw records it receives. Functions
 * are looked up only after loadFramework() has succeeded, and a missing one ends the call before
 * any device is used. devices_ doubles as the running flag: start() fills it once stop() has
 * emptied it, and keepAlive_ is set and dropped together with it. The decoding is static and uses
 * none of this state.
 */
#include "Quillmont/input/Multitouch.h"

#include "platform/Services.h"

#include <cstring>

namespace corvane {

namespace {

constexpr std::size_t recordStride = 96;

// Shifts build the number from little-endian bytes on any host, and memcpy turns its bits into a
// float without alignment or aliasing trouble: 00 00 80 3F becomes 0x3F800000, which is 1.0.
float floatAt(const unsigned char* at) {
    std::uint32_t bits = std::uint32_t{at[0]} | (std::uint32_t{at[1]} << 8) | (std::uint32_t{at[2]} << 16) |
                         (std::uint32_t{at[3]} << 24);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

Multitouch::Multitouch(platform::MultitouchFramework& framework) : framework_(framework) {}

bool Multitouch::loadFramework() {
    // A failed load is remembered too: loaded_ stays false and later calls do not try again.
    std::call_once(loadOnce_, [this] { loaded_ = framework_.load(frameworkPath); });
    return loaded_;
}

int Multitouch::startedCount(const std::optional<DeviceList>& devices) {
    int count = 0;
    if (devices) {
        for (platform::MultitouchDevice device : *devices) {
            count += device != nullptr;
        }
    }
    return count;
}

int Multitouch::start(platform::ContactFrameCallback callback, std::shared_ptr<const void> keepAlive) {
    if (!loadFramework()) {
        return 0;
    }
    auto createList = framework_.deviceCreateList();
    auto registerCallback = framework_.registerContactFrameCallback();
    auto deviceStart = framework_.deviceStart();
    // Checked before stop(), so a missing function leaves the running devices as they were.
    if (!createList || !registerCallback || !deviceStart) {
        return 0;
    }
    if (!stop(callback)) {
        return startedCount(devices_);
    }
    auto list = (*createList)();
    if (!list) {
        return 0;
    }
    // Both are stored before the first device starts, because a callback may arrive at once and
    // needs its context alive.
    devices_ = std::move(list);
    keepAlive_ = std::move(keepAlive);
    int started = 0;
    for (platform::MultitouchDevice device : *devices_) {
        if (!device) {
            continue;
        }
        (*registerCallback)(device, callback);
        (*deviceStart)(device, 0);
        ++started;
    }
    return started;
}

bool Multitouch::stop(platform::ContactFrameCallback callback) {
    if (!devices_) {
        return true;
    }
    if (!loadFramework()) {
        return false;
    }
    auto unregisterCallback = framework_.unregisterContactFrameCallback();
    auto deviceStop = framework_.deviceStop();
    if (!unregisterCallback || !deviceStop) {
        return false;
    }
    for (platform::MultitouchDevice device : *devices_) {
        if (!device) {
            continue;
        }
        (*unregisterCallback)(device, callback);
        (*deviceStop)(device);
    }
    devices_.reset();
    keepAlive_.reset();
    return true;
}

void Multitouch::touches(const void* records, std::int32_t count, std::vector<Touch>& into) {
    into.clear();
    if (!records || count <= 0) {
        return;
    }
    into.reserve(static_cast<std::size_t>(count));
    const auto* bytes = static_cast<const unsigned char*>(records);
    for (std::int32_t i = 0; i < count; ++i) {
        // Record 2 starts at byte 192, so its x is read at 224, its y at 228 and its size at 240.
        const unsigned char* record = bytes + recordStride * static_cast<std::size_t>(i);
        into.push_back(Touch{floatAt(record + 32), floatAt(record + 36), floatAt(record + 48)});
    }
}

std::vector<Touch> Multitouch::touches(const void* records, std::int32_t count) {
    std::vector<Touch> result;
    touches(records, count, result);
    return result;
}

const Multitouch::BuiltInFunction* Multitouch::builtIn() {
    std::call_once(builtInOnce_, [this] {
        // loadFramework() has its own once flag, so calling it inside this one cannot deadlock.
        if (loadFramework()) {
            builtIn_ = framework_.deviceIsBuiltIn();
        }
    });
    return builtIn_ ? &*builtIn_ : nullptr;
}

} // namespace corvane
