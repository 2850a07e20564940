#pragma once

#include "ZadizezIved/Geometry.h"
#include "ZadizezIved/Uuid.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

class Log;

namespace platform {
class Defaults;
}

// A named snapshot of where the standard windows of the running applications were, each as
// fractions of its screen's usable area.
struct SavedWindowLayout {
    struct Slot {
        std::string bundleID;
        std::string title;                      // the window's title, empty when it had none
        std::optional<std::uint32_t> windowID;  // the window's number when captured
        std::optional<std::uint32_t> displayID; // the number of the screen it was on
        // x, y, width and height relative to the screen's visible frame (top-left origin).
        Rect frame;

        friend bool operator==(const Slot&, const Slot&) = default;
    };

    Uuid id; // a restoreLayout action names its layout by this
    std::string name;
    std::vector<Slot> slots;

    friend bool operator==(const SavedWindowLayout&, const SavedWindowLayout&) = default;

    // The stored list. Layouts are read one by one: a layout or a slot that does not decode is
    // left out and named in the log, and the rest load, so one bad entry never costs the others.
    // Empty when nothing is stored or the stored data is no list at all (also logged).
    static std::vector<SavedWindowLayout> load(const platform::Defaults& defaults, Log& log);
    // Replaces the stored list. A list that cannot be encoded (a frame that is not a finite
    // number) stores nothing.
    static void save(const std::vector<SavedWindowLayout>& layouts, platform::Defaults& defaults);

    // The stored form: a JSON array of layouts; none when a layout cannot be encoded.
    static std::optional<std::string> encode(const std::vector<SavedWindowLayout>& layouts);
    // What decoding found: every layout that decodes (without its slots that do not), and one
    // line for each layout or slot left out.
    struct Decoded {
        std::vector<SavedWindowLayout> layouts;
        std::vector<std::string> skipped;
    };
    // None when the text is not a JSON array.
    static std::optional<Decoded> decode(std::string_view text);
};

} // namespace corvane
