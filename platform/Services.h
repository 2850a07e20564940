#pragma once

namespace corvane {

namespace platform {

class Scheduler;
class Preferences;
class Files;
class Diagnostics;
class Workspace;
class Accessibility;
class WindowServer;
class Screens;
class MultitouchFramework;
class EventServices;
class InputMonitoring;
class Dock;
class PowerManagement;
class Haptics;
class ChildProcesses;
class IORegistry;
class SystemInfo;
class Microphone;
class Sound;
class HotKeyService;
class WindowCapture;
class Pointer;
class WindowScreenshots;
class ScreenRecordingAccess;
class LoginItem;
class Identifiers;
class WindowStacking;

// Every operating-system service the program uses, as one bundle of ports. The program builds
// it at start and hands it to its parts (see AppComposition); there is no process-wide bundle,
// so a test builds its own parts on its own simulated desktop.
//
// The bundle does not own the services; whoever builds it keeps them alive while it is used.
struct Services {
    Scheduler* scheduler = nullptr;
    Preferences* preferences = nullptr;
    Files* files = nullptr;
    Diagnostics* diagnostics = nullptr;
    Workspace* workspace = nullptr;
    Accessibility* accessibility = nullptr;
    WindowServer* windowServer = nullptr;
    Screens* screens = nullptr;
    MultitouchFramework* multitouch = nullptr;
    EventServices* events = nullptr;
    InputMonitoring* inputMonitoring = nullptr;
    Dock* dock = nullptr;
    PowerManagement* power = nullptr;
    Haptics* haptics = nullptr;
    ChildProcesses* processes = nullptr;
    IORegistry* registry = nullptr;
    SystemInfo* systemInfo = nullptr;
    Microphone* microphone = nullptr;
    Sound* sound = nullptr;
    HotKeyService* hotKeys = nullptr;
    WindowCapture* windowCapture = nullptr;
    Pointer* pointer = nullptr;
    WindowScreenshots* windowScreenshots = nullptr;
    // The one Screen Recording permission both kinds of window pictures need.
    ScreenRecordingAccess* screenRecordingAccess = nullptr;
    LoginItem* loginItem = nullptr;
    Identifiers* identifiers = nullptr;
    // Where the display lets the program restack its own unmanaged panels among the windows (an
    // X display); none elsewhere.
    WindowStacking* windowStacking = nullptr;

    // Accessors that stop the program with a message naming the missing service.
    Scheduler& requireScheduler() const;
    Preferences& requirePreferences() const;
    Files& requireFiles() const;
    Diagnostics& requireDiagnostics() const;
    Workspace& requireWorkspace() const;
    Accessibility& requireAccessibility() const;
    WindowServer& requireWindowServer() const;
    Screens& requireScreens() const;
    MultitouchFramework& requireMultitouch() const;
    EventServices& requireEvents() const;
    InputMonitoring& requireInputMonitoring() const;
    Dock& requireDock() const;
    PowerManagement& requirePower() const;
    Haptics& requireHaptics() const;
    ChildProcesses& requireProcesses() const;
    IORegistry& requireRegistry() const;
    SystemInfo& requireSystemInfo() const;
    Microphone& requireMicrophone() const;
    Sound& requireSound() const;
    HotKeyService& requireHotKeys() const;
    WindowCapture& requireWindowCapture() const;
    Pointer& requirePointer() const;
    WindowScreenshots& requireWindowScreenshots() const;
    ScreenRecordingAccess& requireScreenRecordingAccess() const;
    LoginItem& requireLoginItem() const;
    Identifiers& requireIdentifiers() const;
};

} // namespace platform

} // namespace corvane
