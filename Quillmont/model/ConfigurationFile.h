#pragma once

#include "Quillmont/model/Action.h"
#include "ZadizezIved/Result.h"
#include "platform/SystemInfo.h"

#include <map>
#include <string>
#include <string_view>

namespace corvane {

// The text form of the gesture assignments: one JSON object from assignment key to action, as
// the configuration file and exported assignments files hold it.
//
// Assignment keys: a gesture name ("3-swipe-left") or finger snap ("finger-snap-2") for a
// global assignment; "app-gesture:" + bundle identifier + ":" + gesture name for a profile's
// assignment; "app-profile:" + bundle identifier for the empty record that marks a profile.
namespace ConfigurationFile {

using ActionMap = std::map<std::string, Action>;

inline constexpr std::string_view profileGesturePrefix = "app-gesture:";
inline constexpr std::string_view profileMarkerPrefix = "app-profile:";

// Where the configuration file lives, in the application-support folder (Files::folder):
// ~/Library/Application Support/Quillmont/config.json, or under $XDG_CONFIG_HOME on a Linux host.
inline constexpr std::string_view applicationSupportPath = "Quillmont/config.json";

// The configuration a first launch writes on a Mac (144 bytes): Back and Forward as its browsers
// and Finder take them (⌘[ and ⌘]) on three-finger swipes, Mission Control on a four-finger tap.
extern const std::string_view defaultText;
// The same on a Linux desktop: Back and Forward as its browsers and file managers take them
// (Alt+Left and Alt+Right), and on the four-finger tap the Show Desktop action, which window
// managers of every desktop offer (a Linux desktop has no Mission Control to open). Back and
// Forward are global hot keys, not plain keyboard shortcuts: a global shortcut applies only on the
// desktop and in applications whose profile links it, and these are meant for the browser or file
// manager in front.
extern const std::string_view linuxDefaultText;
// The configuration a first launch writes on that kind of desktop.
std::string_view defaultTextFor(platform::DesktopFamily family);

// Reads the whole text, straight into records. Fails as a whole when the text is not a JSON object of action objects,
// or when any one action does not read. Entries of retired gestures are dropped: keys that begin
// with "app-launch:", and entries whose gesture begins with "1-triangle-".
Result<ActionMap> decode(std::string_view text);

// Pretty-printed, one member per line, with the members of every object in ascending order.
// Written straight from the records, as a JSON document of them would print.
std::string encode(const ActionMap& actions);
// The text of the map as it would be with `key` holding `replacement`, or without `key` when
// there is none; the map itself stays as it is.
std::string encodeEdited(const ActionMap& actions, std::string_view key, const Action* replacement);

// The gesture of an assignment key: the whole key, or for a profile's assignment the last
// ":"-separated part.
std::string gestureOf(std::string_view key);

} // namespace ConfigurationFile

} // namespace corvane
