#pragma once

#include "Quillmont/model/DesktopConventions.h"
#include "Quillmont/model/SavedWindowLayout.h"
#include "Quillmont/settings/ShortcutRecorder.h"
#include "platform/Services.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace corvane {

class Store;

namespace platform {
class Accessibility;
class Scheduler;
class Workspace;
}

class ApplicationChooser;
struct GeneralPageServices;
class MacGestureSettings;
class StoreWatch;

// What the window-manager page calls of the features that live beside the window manager:
// capturing the windows on screen as a named layout (none when no window qualifies) and ending a
// drag-snapping preview in progress. Until they are given, capturing finds nothing and there is
// no preview to end.
struct WindowFeatures {
    std::function<std::optional<SavedWindowLayout>(const std::string& name)> captureLayout;
    std::function<void()> resetDragSnapping;
};

// What the settings window's pages work with: the store (and its change announcements, joined
// per burst), the main queue, the system services the pages reach and the choosers the view
// supplies. Everything outlives the window. Main thread.
struct SettingsServices {
    Store& store;
    StoreWatch& storeWatch;
    platform::Scheduler& scheduler;
    platform::Workspace& workspace;
    platform::Accessibility& accessibility;
    ApplicationChooser& chooser;
    // The window's shortcut recorders, of which one records at a time.
    ShortcutRecorder::Group& recorders;
    // None until the program can read macOS's own gesture settings; the banner and the conflict
    // notes then stay away.
    MacGestureSettings* macGestures = nullptr;
    // None leaves the General page a title only.
    GeneralPageServices* general = nullptr;
    // Every service of the program, for the pages that reach further (preferences, files, the
    // window server, screen capture).
    platform::Services system;
    WindowFeatures windowFeatures;
    // The program's resource folder (the browser companion's files lie there); none when the
    // program has none.
    std::optional<std::filesystem::path> resources;

    // The desktop the window is shown on (the system information says which).
    DesktopConventions desktop() const { return DesktopConventions::of(system); }
};

} // namespace corvane
