#pragma once

#include "Quillmont/model/StoreFields.h"
#include "platform/Defaults.h"
#include "platform/PreferenceValue.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane {

namespace platform {
class Preferences;
}

// The program's persistent settings, one entry each: its key, the file it lives in, its type,
// what it reads as when absent (or stored in a form it does not take) and its range. Every part
// of the program reads and writes a setting through its entry, so each key, default and reading
// rule is stated once. The store's settings, one row each in StoreSettings.h, carry the store
// field they persist, whose name is their key; the others belong to one feature each: the
// auto-scroll options, the pin button's switch, the window manager's suite, and values a feature
// keeps in a form of its own. Users' files rely on these keys, files and defaults, so they stay
// as they are.
namespace settings {

// The file a setting lives in.
enum class File : std::uint8_t {
    // The program's own user defaults (the standard domain).
    program,
    // The window manager's suite, named after the stand-alone Lentora application that shares
    // it; the program's own user defaults when the suite cannot be opened.
    lentora,
};

inline constexpr std::string_view lentoraSuiteName = "app.lentora.Lentora";

// The user defaults that hold the file.
platform::Defaults defaults(platform::Preferences& preferences, File file);

// The kind of value a setting holds.
enum class Type : std::uint8_t {
    boolean,
    integer,
    number,
    text,
    textList,
    // Encoded bytes.
    data,
    // A list of two numbers.
    numberPair,
    dictionary,
};

// How a switch reads a stored value.
enum class Reading : std::uint8_t {
    // As the user defaults read a Boolean: a number is on when it is not zero, a text such as
    // "YES" or "true" is on, anything else off; absence gives the fallback.
    userDefaults,
    // Only a stored Boolean counts; absence and any other kind of value give the fallback.
    booleanOnly,
};

// What a number outside its range reads as.
enum class OutOfRange : std::uint8_t { fallback, nearestEnd };

// A setting that is on or off.
struct Switch {
    std::string_view key;
    File file = File::program;
    bool fallback = false;
    Reading reading = Reading::userDefaults;
    std::optional<StoreField> field = std::nullopt;

    bool read(const platform::Defaults& defaults) const { return read(defaults, fallback); }
    // With a fallback known only when it is read (a switch that follows another until it is
    // stored itself).
    bool read(const platform::Defaults& defaults, bool absent) const;
    bool read(platform::Preferences& preferences) const;
    void write(platform::Defaults& defaults, bool on) const;
    void write(platform::Preferences& preferences, bool on) const;
};

// A whole number within a range. The integer the user defaults read from the stored value
// (a double truncated, a text by its leading digits) reads as itself within [minimum, maximum];
// outside it, and when nothing is stored, the fallback. Written as assigned: the range applies
// when the value is read back.
struct Count {
    std::string_view key;
    File file = File::program;
    std::int64_t fallback = 0;
    std::int64_t minimum = 0;
    std::int64_t maximum = 0;
    std::optional<StoreField> field = std::nullopt;

    std::int64_t read(const platform::Defaults& defaults) const;
    void write(platform::Defaults& defaults, std::int64_t value) const;
};

// A number within a range. A stored integer or double counts (and a Boolean as 1 or 0 when
// `booleansCount`); any other value, none and a number that is not finite read as the fallback.
// A number outside [minimum, maximum] (widened by `tolerance`) reads as the fallback or as the
// nearer end, by `outOfRange`.
struct Amount {
    std::string_view key;
    File file = File::program;
    double fallback = 0;
    double minimum = 0;
    double maximum = 0;
    OutOfRange outOfRange = OutOfRange::fallback;
    bool booleansCount = false;
    double tolerance = 0;
    std::optional<StoreField> field = std::nullopt;

    double read(const platform::Defaults& defaults) const;
    double read(platform::Preferences& preferences) const;
    void write(platform::Defaults& defaults, double value) const;
    void write(platform::Preferences& preferences, double value) const;
};

// One text of a few, stored as itself: any other stored value, and none, reads as the fallback.
struct Choice {
    std::string_view key;
    File file = File::program;
    std::string_view fallback;
    std::span<const std::string_view> options;
    std::optional<StoreField> field = std::nullopt;

    // One of the options.
    std::string_view read(const platform::Defaults& defaults) const;
    void write(platform::Defaults& defaults, std::string_view value) const;
};

// A list of texts; a stored value that is not a list of texts, and none, read as the empty list.
struct TextList {
    std::string_view key;
    File file = File::program;

    std::vector<std::string> read(platform::Preferences& preferences) const;
    void write(platform::Preferences& preferences, const std::vector<std::string>& texts) const;
};

// A value a feature keeps in a form of its own (encoded layouts, a position, a backup of other
// settings): the entry says where it lives and what kind it is; the feature reads and writes it.
struct Record {
    std::string_view key;
    File file = File::program;
    Type type = Type::data;
    std::optional<StoreField> field = std::nullopt;
};

// ---- The store's settings: the key is the field's name ------------------------------------

// The raw texts of the primary display's tiling styles.
inline constexpr std::array<std::string_view, 3> tilingStyles = {"quadrants", "mainLeft", "mainRight"};

// One entry per row of StoreSettings.h, named after its field.
#define CORVANE_SETTINGS_STORE_ENTRY(name, Name, Kept, Kind, ...)          \
    inline constexpr Kind name = {.key = storeFieldName(StoreField::name), \
                                  .file = File::program,                   \
                                  __VA_ARGS__,                             \
                                  .field = StoreField::name};
CORVANE_STORE_SETTINGS(CORVANE_SETTINGS_STORE_ENTRY)
#undef CORVANE_SETTINGS_STORE_ENTRY

// ---- Settings of one feature each, in the program's user defaults -------------------------

// The auto-scroll page's options, read when auto scroll starts or an auto-scroll gesture runs.
inline constexpr Switch autoScrollFast = {"autoScrollFast"};
inline constexpr Switch autoScrollUp = {"autoScrollUp"};
inline constexpr Switch useBrowserScrollCompanion = {"useBrowserScrollCompanion"};
// The frozen-window pin button's switch.
inline constexpr Switch showPinButton = {"showPinButton", File::program, true, Reading::booleanOnly};
// Where the trackpad overlay was moved to: its origin's x and y.
inline constexpr Record trackpadOverlayPosition = {"trackpadOverlayPosition", File::program, Type::numberPair};
// macOS's gesture settings as they were before the program switched them off, by domain and key.
inline constexpr Record macGesturesBackup = {"macGesturesBackup", File::program, Type::dictionary};

// ---- The window manager's suite -------------------------------------------------------------

// Points between snapped windows and around them.
inline constexpr Amount gap = {"gap", File::lentora, 8.0, 0, 40, OutOfRange::nearestEnd, true};
// Windows dragged to a screen edge or corner snap there.
inline constexpr Switch dragSnap = {"dragSnap", File::lentora, true, Reading::booleanOnly};
// Quitting all applications shows the checklist first.
inline constexpr Switch quitAllShowList = {"quitAllShowList", File::lentora, true, Reading::booleanOnly};
// The checklist remembers the applications unticked last time, the bundle identifiers of
// quitAllKeep (stored sorted).
inline constexpr Switch quitAllRemember = {"quitAllRemember", File::lentora, true, Reading::booleanOnly};
inline constexpr TextList quitAllKeep = {"quitAllKeep", File::lentora};

// ---- The table --------------------------------------------------------------------------------

// One entry as a row of the table.
struct Row {
    std::string_view key;
    File file;
    Type type;
    // What it reads as when nothing is stored; none for values a feature keeps in its own form.
    std::optional<platform::PreferenceValue> fallback;
    // The numbers that read as themselves; none for other kinds of setting.
    std::optional<std::pair<double, double>> range;
    std::optional<StoreField> field;

    friend bool operator==(const Row&, const Row&) = default;
};

// Every entry, in the order above.
const std::vector<Row>& table();

} // namespace settings

} // namespace corvane
