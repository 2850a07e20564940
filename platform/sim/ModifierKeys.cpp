#include "platform/sim/ModifierKeys.h"

#include "ZadizezIved/KeyCombo.h"

#include <deque>
#include <string>
#include <vector>

namespace corvane {

namespace platform::sim {

namespace {

// The keys of the key-combo modifier table, each named after its word ("ctrl key", "right ctrl
// key"), and caps lock.
struct KeyTable {
    std::deque<std::string> names; // stays put, so the keys' names can point into it
    std::vector<ModifierKey> keys;

    KeyTable() {
        for (const auto& modifier : keycombo::modifierKeys()) {
            add(modifier.keyCode, modifier.flag, std::string(modifier.word) + " key");
            if (modifier.rightKeyCode != modifier.keyCode) {
                add(modifier.rightKeyCode, modifier.flag, "right " + std::string(modifier.word) + " key");
            }
        }
        add(57, 0, "caps lock key");
    }
    void add(std::uint16_t keyCode, std::uint64_t flag, std::string name) {
        names.push_back(std::move(name));
        keys.push_back({keyCode, flag, names.back()});
    }
};

} // namespace

std::optional<ModifierKey> modifierKey(std::uint16_t keyCode) {
    static const KeyTable table;
    for (const auto& key : table.keys) {
        if (key.keyCode == keyCode) {
            return key;
        }
    }
    return std::nullopt;
}

} // namespace platform::sim

} // namespace corvane
