#pragma once

#include "ZadizezIved/Geometry.h"
#include "ZadizezIved/KeyCombo.h"
#include "ZadizezIved/Result.h"
#include "ZadizezIved/Touch.h"
#include "ZadizezIved/Units.h"
#include "platform/PreferenceValue.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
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
//     "window": {"app": "bundle.identifier", "title": "…", "frame": [x, y, w, h]}
//                                      that application opens a window (optional members
//                                      "minSize": [w, h] and "resizable": false)
//     "key": "ctrl+opt+left"           the user presses and releases that key combination
//     "mouse": "down" | "drag" | "up"  the left mouse button, with "at": [x, y] and optional
//                                      "keys": "opt" (the modifier keys held)
//
// or, before every line of another kind, one of the set-up lines
//
//     "screens": [[x, y, w, h], ...]   the desktop's screens, the first the main one (once)
//     "defaults": {"key": value, ...}  user defaults in place before the program starts, with an
//                                      optional "suite": "name" (else the program's own domain)
//
// Frames and points are in global coordinates: origin at the top left of the main screen, y down.
//
// A recording is read as a stream: check() reads it all once and keeps nothing but what a run
// must know before it starts, then a Reader reads it again entry by entry for the run, keeping
// only the current one. So memory does not grow with the recording's length, and nothing runs
// before the whole file is known to be good. The first fault is reported with its line.
class Recording {
public:
    // Times beyond this are refused: the clock runs every 0.5 s tick on its way there, so a
    // stray exponent would keep the tool busy for hours.
    static constexpr Seconds maximumTime = 24 * 60 * 60;
    // Longer lines are refused: no input needs more, and a file without line breaks must not be
    // read whole into memory.
    static constexpr std::size_t maximumLineLength = 1024 * 1024;
    // More contacts than any trackpad reports.
    static constexpr std::size_t maximumContacts = 32;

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
    struct Window {
        std::string app;
        std::string title;
        Rect frame;
        std::optional<Size> minSize;
        bool resizable = true;

        friend bool operator==(const Window&, const Window&) = default;
    };
    struct Key {
        // As written in the line.
        std::string text;
        KeyCombo combo;

        friend bool operator==(const Key&, const Key&) = default;
    };
    struct Mouse {
        enum class Action { down, drag, up };
        Action action = Action::down;
        Point at;
        // The modifier keys held (Quartz flags); 0 without "keys".
        std::uint64_t modifierFlags = 0;

        friend bool operator==(const Mouse&, const Mouse&) = default;
    };
    // Set-up lines.
    struct Screens {
        std::vector<Rect> frames;

        friend bool operator==(const Screens&, const Screens&) = default;
    };
    struct Defaults {
        // None: the program's own domain.
        std::optional<std::string> suite;
        platform::PreferenceDictionary values;

        friend bool operator==(const Defaults&, const Defaults&) = default;
    };
    using Input = std::variant<Touches, Frontmost, Pressure, Snap, Window, Key, Mouse, Screens, Defaults>;

    // Whether the input is a set-up line (it stands before every other line and is in place
    // before the program starts).
    static bool isSetUp(const Input& input);

    struct Entry {
        // 1-based line number in the text.
        int line = 0;
        double t = 0;
        Input input;

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    // Where a recording's bytes come from. A run reads them twice: once to check, once to run.
    class Source {
    public:
        virtual ~Source() = default;
        // Up to `size` bytes into the buffer: how many, 0 at the end.
        virtual Result<std::size_t> read(char* buffer, std::size_t size) = 0;
        // Back to the first byte.
        virtual Status rewind() = 0;
    };
    // A recording held in memory as text.
    class TextSource final : public Source {
    public:
        explicit TextSource(std::string text) : text_(std::move(text)) {}
        Result<std::size_t> read(char* buffer, std::size_t size) override;
        Status rewind() override;

    private:
        std::string text_;
        std::size_t at_ = 0;
    };

    // Reads a source entry by entry, checking each line as it comes.
    class Reader {
    public:
        explicit Reader(Source& source);
        ~Reader();
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;

        // The next entry, valid until the next call; null at the end. An error names the line
        // ("line 3: unknown member \"x\"").
        Result<const Entry*> next();

    private:
        struct State;
        std::unique_ptr<State> state_;
    };

    // What a run must know before it starts.
    struct Summary {
        // The device numbers the touch frames name, in the order each is first named.
        std::vector<std::int32_t> devices;
        // The set-up lines: the screens, when a line gives them, and the user defaults in order.
        std::optional<std::vector<Rect>> screens;
        std::vector<Defaults> defaults;
    };
    // Reads the whole source, checking every line; keeps only the summary.
    static Result<Summary> check(Source& source);

    // Reads a whole text at once, keeping every entry (tests and small recordings).
    static Result<Recording> parse(std::string_view text);

    // The line of a contact frame, which reads back as the same time, device and contacts
    // (finite ones): {"t": 0.25, "device": 2, "touches": [[0.5, 0.25, 1]]}. Device 1 is left
    // unsaid.
    static std::string touchesLine(double t, std::int32_t device, std::span<const Touch> touches);

    const std::vector<Entry>& entries() const { return entries_; }
    // The device numbers the touch frames name, in the order each is first named.
    const std::vector<std::int32_t>& devices() const { return devices_; }

private:
    std::vector<Entry> entries_;
    std::vector<std::int32_t> devices_;
};

} // namespace corvane
