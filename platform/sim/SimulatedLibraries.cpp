/*
 * Answers library and symbol lookups from an in-memory map of path to exported names, which the
 * constructor fills from the constants of Dock and HIDEventBridge. Adding and removing edit that
 * map, and the two queries read it on each call, so a removal shows in the next lookup.
 */
#include "platform/sim/SimulatedLibraries.h"

#include "platform/Dock.h"
#include "platform/HIDEventBridge.h"

namespace corvane {

namespace platform::sim {

namespace {

// Copies a range of names into owned strings; the transparent comparison lets a string_view be
// looked up without building a string.
template <typename Names>
std::set<std::string, std::less<>> symbolSet(const Names& names) {
    return {names.begin(), names.end()};
}

} // namespace

SimulatedLibraries::SimulatedLibraries() {
    addLibrary(std::string(Dock::notificationLibraryPath), {std::string(Dock::notificationSymbol)});
    addLibrary(std::string(HIDEventBridge::hidLibraryPath), symbolSet(HIDEventBridge::hidFunctions));
    addLibrary(std::string(HIDEventBridge::skyLightLibraryPath), symbolSet(HIDEventBridge::skyLightFunctions));
}

void SimulatedLibraries::addLibrary(std::string path, std::set<std::string, std::less<>> symbols) {
    // A path already present has its symbols replaced, not merged.
    libraries_.insert_or_assign(std::move(path), std::move(symbols));
}

void SimulatedLibraries::removeLibrary(std::string_view path) {
    if (auto found = libraries_.find(path); found != libraries_.end()) {
        libraries_.erase(found);
    }
}

void SimulatedLibraries::removeSymbol(std::string_view path, std::string_view symbol) {
    if (auto found = libraries_.find(path); found != libraries_.end()) {
        if (auto entry = found->second.find(symbol); entry != found->second.end()) {
            found->second.erase(entry);
        }
    }
}

bool SimulatedLibraries::canOpen(std::string_view path) const { return libraries_.find(path) != libraries_.end(); }

bool SimulatedLibraries::hasSymbol(std::string_view path, std::string_view symbol) const {
    auto found = libraries_.find(path);
    return found != libraries_.end() && found->second.find(symbol) != found->second.end();
}

} // namespace platform::sim

} // namespace corvane
