/*
 * Copies the shared Linux modifier table into this backend's rows once, on first use, and searches
 * those rows for a key code. Left and right keys of a row give the same flag; a code in no row
 * gives 0.
 */
#include "platform/host/evdev/EvdevKeys.h"

#include <cstddef>

namespace corvane {

namespace platform::host {

const EvdevModifierTable& evdevModifierKeys() {
    static const EvdevModifierTable table = [] {
        EvdevModifierTable result{};
        const LinuxModifierTable& modifiers = linuxModifierKeys();
        for (std::size_t i = 0; i < result.size(); ++i) {
            result[i] = {modifiers[i].flag, modifiers[i].code, modifiers[i].rightCode};
        }
        return result;
    }();
    return table;
}

std::uint64_t modifierFlag(std::uint16_t linuxKey) {
    for (const auto& modifier : evdevModifierKeys()) {
        if (linuxKey == modifier.left || linuxKey == modifier.right) return modifier.flag;
    }
    return 0;
}

} // namespace platform::host

} // namespace corvane
