#pragma once

#include "ZadizezIved/Result.h"
#include "ZadizezIved/Touch.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace corvane {

// A recorded session as corvane-replay reads it: JSON Lines, one object per line in time order.
// Blank lines and lines that start with "#" are ignored. Every other line is an object with a
// number "t" (seconds: the frame timestamp and the simulated clock) and exactly one of
//
//     "touches": [[x, y, size], ...]   a contact frame, with an optional "device": N (1 or more,
//                                      default 1; 1 is the built-in trackpad); [] lifts every finger
//     "frontmost": "bundle.identifier" that application becomes frontmost
//     "pressure": 0 | 1 | 2            a force-click pressure event of that stage
//     "snap": CONFIDENCE               one finger-snap classifier result (0 to 1)
//
// The whole text is checked before anything runs; the first fault is reported with its line.
class Recording {
public:
    // Times beyond this are refused: the clock runs every 0.5 s tick on its way there, so a
    // stray exponent would keep the tool busy for hours.
    static constexpr double maximumTime = 24 * 60 * 60;

    struct Touches {
        std::int32_t device = 1;
        std::vector<Touch> touches;

        friend bool operator==(const Touches&, const Touches&) = default;
    };
    struct Frontmost {
        std::string bundleIdentifier;

        friend bool operator==(const Frontmost&, const Frontmost&) = default;
    };
    struct Pressure {
        std::int64_t stage = 0;

        friend bool operator==(const Pressure&, const Pressure&) = default;
    };
    struct Snap {
        double confidence = 0;

        friend bool operator==(const Snap&, const Snap&) = default;
    };
    using Input = std::variant<Touches, Frontmost, Pressure, Snap>;

    struct Entry {
        // 1-based line number in the text.
        int line = 0;
        double t = 0;
        Input input;

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    // Reads the text; an error names the line ("line 3: unknown member \"x\"").
    static Result<Recording> parse(std::string_view text);

    const std::vector<Entry>& entries() const { return entries_; }
    // The device numbers the touch frames name, in the order each is first named.
    const std::vector<std::int32_t>& devices() const { return devices_; }

private:
    std::vector<Entry> entries_;
    std::vector<std::int32_t> devices_;
};

} // namespace corvane
