/*
 * Events are folded into per-slot state, and a frame is built only when a report closes. feed()
 * sorts them: axis values go through setSlotValue() into the slot named last, keys into the finger
 * and touch flags, and SYN_REPORT runs closeReport(). That asks touches() about each tracked slot,
 * scales its position, takes its size from slotSize() and then adapts the list for pads that count
 * more fingers than they track. Slots, key flags and the time base carry over from report to
 * report, while the list of touches is rebuilt each time.
 */
#include "platform/host/evdev/ContactFrameAssembler.h"

#include <linux/input.h>

#include <algorithm>
#include <bit>
#include <optional>
#include <utility>

namespace corvane {

namespace platform::host {

namespace {

double resolutionOr(double resolution, double fallback) { return resolution > 0 ? resolution : fallback; }

// How far along the axis the value lies, 0…1.
float along(const AxisRange& axis, std::int32_t value) {
    // Subtracted as double, since two 32-bit limits far apart would overflow as integers.
    const double span = static_cast<double>(axis.maximum) - axis.minimum;
    // An axis without a span puts every contact in the middle instead of dividing by zero.
    if (span <= 0) return 0.5f;
    return static_cast<float>(std::clamp((value - static_cast<double>(axis.minimum)) / span, 0.0, 1.0));
}

// The finger count of a BTN_TOOL_ key, 0 for other keys.
int toolFingers(std::uint16_t code) {
    switch (code) {
    case BTN_TOOL_FINGER:
        return 1;
    case BTN_TOOL_DOUBLETAP:
        return 2;
    case BTN_TOOL_TRIPLETAP:
        return 3;
    case BTN_TOOL_QUADTAP:
        return 4;
    case BTN_TOOL_QUINTTAP:
        return 5;
    default:
        return 0;
    }
}

} // namespace

// At least one slot is made whatever count the device claims, because slot 0 is current before any
// ABS_MT_SLOT arrives.
ContactFrameAssembler::ContactFrameAssembler(const TouchpadGeometry& geometry)
    : geometry_(geometry), slots_(static_cast<std::size_t>(std::clamp(geometry.slotCount, 1, maximumSlots))) {
    double positionResolution = 0;
    if (geometry.x.resolution > 0 && geometry.y.resolution > 0) {
        positionResolution = (static_cast<double>(geometry.x.resolution) + geometry.y.resolution) / 2;
    } else {
        // With one resolution known, the maximum picks that one; with neither it is 0, which sends
        // the major axis to the assumed width below.
        positionResolution = std::max({geometry.x.resolution, geometry.y.resolution, 0});
    }
    const double width = static_cast<double>(geometry.x.maximum) - geometry.x.minimum;
    // A range of 4000 units gives 40 units per millimetre; an empty range gives 1, so the division
    // below never meets a zero.
    const double assumed = width > 0 ? width / assumedWidthMillimetres : 1;
    const double majorResolution = resolutionOr(geometry.touchMajor ? geometry.touchMajor->resolution : 0,
                                                resolutionOr(positionResolution, assumed));
    millimetresPerMajorUnit_ = 1 / majorResolution;
    // Counted fingers stop at five, so padding a frame never outgrows this reserve.
    touches_.reserve(slots_.size() + 5);
}

// At 10 units per millimetre a major axis of 120 is 12 mm long and reads 1.2.
float ContactFrameAssembler::contactSize(std::int32_t touchMajor) const {
    if (!geometry_.touchMajor) return 1;
    // A contact is never smaller than nothing. (Larger than the axis's maximum is what a palm
    // may well report.)
    return static_cast<float>(std::max(0, touchMajor) * millimetresPerMajorUnit_ / fingertipMajorMillimetres);
}

bool ContactFrameAssembler::feed(const KernelEvent& event) {
    switch (event.type) {
    case EV_ABS:
        if (event.code == ABS_MT_SLOT) {
            // A slot number out of range becomes -1, so that the values after it are dropped;
            // otherwise they would overwrite the contact of the slot named before.
            currentSlot_ = event.value >= 0 && event.value < static_cast<std::int32_t>(slots_.size()) ? event.value
                                                                                                      : -1;
        } else {
            setSlotValue(event.code, event.value);
        }
        return false;
    case EV_KEY:
        // Any value but 0 counts as down, the autorepeat value 2 included.
        setKey(event.code, event.value != 0);
        return false;
    case EV_SYN:
        if (event.code == SYN_DROPPED) {
            // What follows up to the next report brings the slots up to date.
            ++dropped_;
            return false;
        }
        return event.code == SYN_REPORT && closeReport(event.time);
    default:
        return false;
    }
}

void ContactFrameAssembler::setSlotValue(std::uint16_t code, std::int32_t value) {
    // Events for a slot the device does not have are not ours to guess at.
    if (currentSlot_ < 0) return;
    Slot& slot = slots_[static_cast<std::size_t>(currentSlot_)];
    switch (code) {
    case ABS_MT_TRACKING_ID:
        // A new contact starts from nothing, also when it reuses the slot within one report.
        if (value != slot.trackingId) slot.touching = false;
        slot.trackingId = value;
        break;
    case ABS_MT_POSITION_X:
        slot.x = value;
        break;
    case ABS_MT_POSITION_Y:
        slot.y = value;
        break;
    case ABS_MT_TOUCH_MAJOR:
        slot.major = value;
        break;
    case ABS_MT_TOOL_TYPE:
        slot.tool = value;
        break;
    case ABS_MT_DISTANCE:
        slot.distance = value;
        break;
    case ABS_MT_PRESSURE:
        slot.pressure = value;
        break;
    default:
        break;
    }
}

void ContactFrameAssembler::setKey(std::uint16_t code, bool down) {
    if (code == BTN_TOUCH) {
        touchDown_ = down;
        // Set on a release too: from the first BTN_TOUCH event of either kind, touchDown_ can be
        // relied on.
        touchKeySeen_ = true;
    }
    const int fingers = toolFingers(code);
    if (fingers == 0) return;
    // Each count has its own bit, so the order of events in a change from two fingers to three
    // does not matter: 0b010 may pass through 0b110 or 0 on its way to 0b100.
    const unsigned bit = 1u << (fingers - 1);
    toolsDown_ = down ? toolsDown_ | bit : toolsDown_ & ~bit;
}

bool ContactFrameAssembler::touches(Slot& slot) {
    // Hovering also clears the threshold state, so the contact has to reach `down` again once it
    // lands.
    if (geometry_.distance && slot.distance > 0) {
        slot.touching = false;
        return false;
    }
    const TouchpadQuirks& quirks = geometry_.quirks;
    std::optional<std::pair<std::int32_t, TouchThresholds>> measure;
    if (quirks.pressure && geometry_.pressure) {
        measure.emplace(slot.pressure, *quirks.pressure);
    } else if (quirks.touchSize && geometry_.touchMajor) {
        measure.emplace(slot.major, *quirks.touchSize);
    }
    if (measure) {
        const auto [value, thresholds] = *measure;
        // With `down` at 30 and `up` at 25, a value of 27 keeps a contact that is touching but
        // does not begin one.
        slot.touching = value >= (slot.touching ? thresholds.up : thresholds.down);
        return slot.touching;
    }
    return geometry_.pressure || !geometry_.touchKey || !touchKeySeen_ || touchDown_;
}

float ContactFrameAssembler::slotSize(const Slot& slot) const {
    float size = contactSize(slot.major);
    const TouchpadQuirks& quirks = geometry_.quirks;
    if (quirks.palmSize && geometry_.touchMajor) {
        // The cap matters for big contacts under the threshold: one that measures 2.5 reads 2. The
        // pressure and tool rules come after it, so they can still raise the size to a palm's.
        size = slot.major > *quirks.palmSize ? std::max(size, palmToolSize) : std::min(size, ordinaryMaximumSize);
    }
    if (quirks.palmPressure && geometry_.pressure && slot.pressure > *quirks.palmPressure)
        size = std::max(size, palmToolSize);
    if (slot.tool == MT_TOOL_PALM) size = std::max(size, palmToolSize);
    return size;
}

void ContactFrameAssembler::formSemiMtRow(int counted) {
    const auto tracked = static_cast<int>(touches_.size());
    // Without a tracked contact there is no box to centre on, so no row is made even while a
    // finger key is down.
    if (tracked == 0) return;
    // The box's corners are its extremes, whichever slot holds which.
    Touch low = touches_.front();
    Touch high = low;
    float size = 0;
    for (const Touch& touch : touches_) {
        low.x = std::min(low.x, touch.x);
        low.y = std::min(low.y, touch.y);
        high.x = std::max(high.x, touch.x);
        high.y = std::max(high.y, touch.y);
        size += touch.size / static_cast<float>(tracked);
    }
    const int fingers = std::clamp(counted > 0 ? counted : tracked, 1, 5);
    // Three fingers give a half width of 0.05, so a row centred on 0.5 stands at 0.45, 0.5 and
    // 0.55.
    const float half = semiMtSpacing * static_cast<float>(fingers - 1) / 2;
    // The centre is held far enough from the sides that no finger leaves 0…1: a centre of 0.02
    // with three fingers moves to 0.05.
    const float centreX = std::clamp((low.x + high.x) / 2, half, 1 - half);
    const float centreY = (low.y + high.y) / 2;
    touches_.clear();
    for (int finger = 0; finger < fingers; ++finger) {
        touches_.push_back(Touch{centreX - half + semiMtSpacing * static_cast<float>(finger), centreY, size});
    }
}

bool ContactFrameAssembler::closeReport(double time) {
    touches_.clear();
    for (Slot& slot : slots_) {
        if (slot.trackingId < 0 || !touches(slot)) continue;
        touches_.push_back(Touch{along(geometry_.x, slot.x), 1 - along(geometry_.y, slot.y), slotSize(slot)});
    }
    // The highest bit wins when several tool keys are down: 0b110 counts three.
    const int counted = toolsDown_ == 0 ? 0 : std::bit_width(toolsDown_);
    const auto tracked = static_cast<int>(touches_.size());
    if (geometry_.semiMt) {
        formSemiMtRow(counted);
    } else if (tracked > 0 && counted > tracked && geometry_.slotCount < counted) {
        // Reached only when the pad has too few slots for the count. With enough slots, a finger
        // missing here was left out by touches() and must not come back. Two contacts at x 0.2 and
        // 0.6 with three counted add a third at 0.4.
        Touch middle{0, 0, 0};
        for (const Touch& touch : touches_) {
            middle.x += touch.x / static_cast<float>(tracked);
            middle.y += touch.y / static_cast<float>(tracked);
            middle.size += touch.size / static_cast<float>(tracked);
        }
        touches_.insert(touches_.end(), static_cast<std::size_t>(counted - tracked), middle);
    }
    // The first empty report still makes a frame, which is how the reader learns that the fingers
    // have lifted.
    if (touches_.empty() && !hadContacts_) return false;
    hadContacts_ = !touches_.empty();
    // After a frame at 100, a report at 5 sets the base to 95 and reads 100; one at 5.01 then
    // reads 100.01. A report at 99.5 would leave the base alone and repeat 100.
    if (time + timeBase_ < timestamp_ - maximumClockStepBack) timeBase_ = timestamp_ - time;
    timestamp_ = std::max(timestamp_, time + timeBase_);
    return true;
}

} // namespace platform::host

} // namespace corvane
