#pragma once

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
    // None until the program can read macOS's own gesture settings; the banner and the conflict
    // notes then stay away.
    MacGestureSettings* macGestures = nullptr;
    // None leaves the General page a title only.
    GeneralPageServices* general = nullptr;
};

} // namespace corvane
