#pragma once

#include <array>

namespace corvane {

// The Finger Snaps page: the switch for listening to finger snaps with the listener's status,
// and the actions of the single and the double snap. Snaps always run their global
// assignments, so the page has no profile and its rows edit the global keys.
struct SnapActionsPage {
    static constexpr const char* header = "Finger Snaps";
    static constexpr const char* listenToggle = "Listen for Finger Snaps";
    static constexpr const char* microphoneNote =
        "Corvane uses the microphone while this is on. Audio is analyzed on this Mac and discarded.";
    // In place of the note and the status where the system has no sound classifier (the
    // program's services offer no microphone): the switch keeps its stored value but does nothing.
    static constexpr const char* unavailableNote =
        "Finger snaps are not available on this system: it has no sound classifier to hear them.";
    static constexpr const char* footer =
        "For a double snap, leave about half a second between snaps. A single "
        "snap waits briefly to check for a second.";
    static constexpr const char* symbol = "waveform";

    struct Row {
        const char* id;
        const char* title;
    };
    static constexpr std::array<Row, 2> rows{{{"finger-snap-1", "Single Snap"}, {"finger-snap-2", "Double Snap"}}};
};

} // namespace corvane
