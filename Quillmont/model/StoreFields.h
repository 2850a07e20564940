#pragma once

#include "Quillmont/model/StoreSettings.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace corvane {

// The observable fields of the store that are not stored: status texts and run-time state.
#define CORVANE_STORE_STATE(FIELD) \
    FIELD(actions)                 \
    FIELD(configError)             \
    FIELD(sleepStatus)             \
    FIELD(deviceCount)             \
    FIELD(isAutoScrolling)         \
    FIELD(autoScrollStatus)        \
    FIELD(gesturesPaused)          \
    FIELD(lentoraStatus)           \
    FIELD(snapStatus)              \
    FIELD(moveTrackpadOverlay)     \
    FIELD(isShortcutLoopRunning)   \
    FIELD(lastGesture)             \
    FIELD(flashing)                \
    FIELD(typingMonitorAvailable)

// Every observable field of the store: its persistent settings (StoreSettings.h), then its state.
// The one list from which the field enumeration, its count and the field names are generated;
// FIELD takes the field's name first, then whatever else its row holds.
#define CORVANE_STORE_FIELDS(FIELD) CORVANE_STORE_SETTINGS(FIELD) CORVANE_STORE_STATE(FIELD)

// An observable field of the store; the store announces each assignment with it.
enum class StoreField {
#define CORVANE_STORE_FIELD_CASE(field, ...) field,
    CORVANE_STORE_FIELDS(CORVANE_STORE_FIELD_CASE)
#undef CORVANE_STORE_FIELD_CASE
};

inline constexpr std::size_t storeFieldCount = 0
#define CORVANE_STORE_FIELD_ONE(field, ...) +1
    CORVANE_STORE_FIELDS(CORVANE_STORE_FIELD_ONE);
#undef CORVANE_STORE_FIELD_ONE

// A set of the store's fields: those a part of the program shows or derives something from, so
// that it refreshes only when one of them is announced.
class StoreFields {
public:
    constexpr StoreFields() = default;
    constexpr StoreFields(std::initializer_list<StoreField> fields) {
        for (StoreField field : fields) bits_ |= bit(field);
    }

    constexpr bool contains(StoreField field) const { return (bits_ & bit(field)) != 0; }
    constexpr bool empty() const { return bits_ == 0; }

    friend constexpr bool operator==(const StoreFields&, const StoreFields&) = default;

private:
    static constexpr std::uint64_t bit(StoreField field) { return std::uint64_t{1} << static_cast<unsigned>(field); }

    std::uint64_t bits_ = 0;
};

// The fields' property names, in field order; a persistent setting's user-defaults key is its
// field's name.
inline constexpr std::array<std::string_view, storeFieldCount> storeFieldNames = {
#define CORVANE_STORE_FIELD_NAME(field, ...) #field,
    CORVANE_STORE_FIELDS(CORVANE_STORE_FIELD_NAME)
#undef CORVANE_STORE_FIELD_NAME
};

constexpr std::string_view storeFieldName(StoreField field) { return storeFieldNames[static_cast<std::size_t>(field)]; }

static_assert(storeFieldCount <= 64, "a set of store fields is one 64-bit word");

} // namespace corvane
