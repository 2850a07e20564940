#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>

namespace corvane {

namespace platform::sim {

// The dynamic libraries of the simulated system and the symbols each exports, for the lookups
// the program makes at run time (the Dock's notification function, the HID event functions).
// It starts with every library and symbol the program looks for; tests remove a library or one
// symbol to take the failure path.
class SimulatedLibraries {
public:
    SimulatedLibraries();

    void addLibrary(std::string path, std::set<std::string, std::less<>> symbols);
    void removeLibrary(std::string_view path);
    void removeSymbol(std::string_view path, std::string_view symbol);

    bool canOpen(std::string_view path) const;
    // Whether the library can be opened and exports the symbol.
    bool hasSymbol(std::string_view path, std::string_view symbol) const;

private:
    std::map<std::string, std::set<std::string, std::less<>>, std::less<>> libraries_;
};

} // namespace platform::sim

} // namespace corvane
