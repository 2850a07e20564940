#pragma once

#include "ZadizezIved/Geometry.h"
#include "platform/AXElement.h"
#include "platform/AXValue.h"
#include "platform/Accessibility.h"
#include "platform/ManualScheduler.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "platform/Workspace.h"
#include "platform/sim/CapturedDiagnostics.h"
#include "platform/sim/EffectLog.h"
#include "platform/sim/SimulatedApplication.h"
#include "platform/sim/SimulatedChildProcesses.h"
#include "platform/sim/SimulatedDock.h"
#include "platform/sim/SimulatedElement.h"
#include "platform/sim/SimulatedEvents.h"
#include "platform/sim/SimulatedFiles.h"
#include "platform/sim/SimulatedHaptics.h"
#include "platform/sim/SimulatedHotKeys.h"
#include "platform/sim/SimulatedIdentifiers.h"
#include "platform/sim/SimulatedInputMonitoring.h"
#include "platform/sim/SimulatedLibraries.h"
#include "platform/sim/SimulatedLoginItem.h"
#include "platform/sim/SimulatedMicrophone.h"
#include "platform/sim/SimulatedMultitouch.h"
#include "platform/sim/SimulatedPointer.h"
#include "platform/sim/SimulatedPowerManagement.h"
#include "platform/sim/SimulatedPreferences.h"
#include "platform/sim/SimulatedRegistry.h"
#include "platform/sim/SimulatedScreenRecordingAccess.h"
#include "platform/sim/SimulatedSound.h"
#include "platform/sim/SimulatedSystemInfo.h"
#include "platform/sim/SimulatedWindow.h"
#include "platform/sim/SimulatedWindowCapture.h"
#include "platform/sim/SimulatedWindowScreenshots.h"
#include "platform/sim/SimulatedWorkspace.h"
#include "platform/sim/TemporaryFolder.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

namespace platform::sim {

class SimulatedAccessibility;
class SimulatedScreens;
class SimulatedWindowServer;

// One coherent in-memory desktop that implements every port. Tests build it, drive it and
// inspect it; the replay tool runs the whole program on it.
//
// Everything is one model: a window added to an application shows in the window list with its
// number, owner and frame, sits under the application's element in "AXWindows", and moves when
// the program sets its "AXPosition". Applications run in launch order; this program is one of
// them (see thisApplication()). Failures are injected per call: refused attributes, an
// unreadable window list, missing trust, a missing window-number lookup, failing files,
// events that cannot be made, missing libraries and symbols, launches that fail.
//
// Everything the program does to the desktop (posted events, opened applications and URLs,
// quit requests, launched processes, haptic pulses, Dock notifications, Accessibility changes)
// is kept in one ordered effect log (effects()), each with a one-line text form.
class SimulatedDesktop {
public:
    struct Options {
        // The home folder; a temporary folder, removed with the desktop, when none is given.
        std::optional<std::filesystem::path> home;
        double startUptime = 0;
        bool echoDiagnostics = false;
        // Whether the program starts trusted for Accessibility.
        bool trusted = true;
        // The main queue the desktop announces on (activation notifications). The desktop's own
        // manual scheduler when none is given; the host passes its event loop.
        Scheduler* mainQueue = nullptr;
    };

    // What a new application is; fill it field by field or with the chained setters.
    struct ApplicationSpec {
        ApplicationSpec() = default;
        ApplicationSpec(std::string bundleIdentifier_, std::string name_)
            : bundleIdentifier(std::move(bundleIdentifier_)), name(std::move(name_)) {}
        ApplicationSpec& policy(ActivationPolicy value) {
            activationPolicy = value;
            return *this;
        }
        ApplicationSpec& bundle(std::filesystem::path value) {
            bundlePath = std::move(value);
            return *this;
        }
        ApplicationSpec& pid(std::int32_t value) {
            processIdentifier = value;
            return *this;
        }
        ApplicationSpec& isHidden(bool value) {
            hidden = value;
            return *this;
        }

        std::optional<std::string> bundleIdentifier;
        std::optional<std::string> name;
        ActivationPolicy activationPolicy = ActivationPolicy::regular;
        // Where its bundle is installed; also makes the bundle known to bundle lookups.
        std::optional<std::filesystem::path> bundlePath;
        // Chosen by the desktop when none is given.
        std::optional<std::int32_t> processIdentifier;
        bool hidden = false;
    };

    struct ScreenSpec {
        ScreenSpec() = default;
        explicit ScreenSpec(Rect frame_) : frame(frame_) {}
        ScreenSpec& visible(Rect value) {
            visibleFrame = value;
            return *this;
        }
        ScreenSpec& display(std::optional<std::uint32_t> value) {
            displayID = value;
            noDisplayID = !value;
            return *this;
        }
        ScreenSpec& named(std::string value) {
            name = std::move(value);
            return *this;
        }

        // In screen coordinates (origin at the bottom left of the first screen, y up).
        Rect frame;
        // Defaults to the frame less a 25-point menu bar on the first screen, the frame elsewhere.
        std::optional<Rect> visibleFrame;
        // Defaults to 1, 2, … in the order screens are added; set `noDisplayID` for none.
        std::optional<std::uint32_t> displayID;
        bool noDisplayID = false;
        std::string name;
    };

    // One attempt of the program to set an attribute, with the answer it got.
    struct AttributeWrite {
        AXElement element;
        std::string attribute;
        AXValue value;
        AXError result;
    };

    // One attempt of the program to perform an action, with the answer it got.
    struct PerformedAction {
        AXElement element;
        std::string action;
        AXError result;
    };

    SimulatedDesktop();
    explicit SimulatedDesktop(Options options);
    ~SimulatedDesktop();
    SimulatedDesktop(const SimulatedDesktop&) = delete;
    SimulatedDesktop& operator=(const SimulatedDesktop&) = delete;

    const std::filesystem::path& home() const { return home_; }

    // Ports.
    ManualScheduler& scheduler() { return scheduler_; }
    // The main queue the simulated services deliver on and take their time from: the manual
    // scheduler unless the options named another.
    Scheduler& mainQueue() { return *mainQueue_; }
    SimulatedPreferences& preferences() { return preferences_; }
    SimulatedFiles& files() { return files_; }
    CapturedDiagnostics& diagnostics() { return diagnostics_; }
    SimulatedMultitouch& multitouch() { return multitouch_; }
    SimulatedWorkspace& workspace();
    Accessibility& accessibility();
    WindowServer& windowServer();
    Screens& screens();
    SimulatedEvents& events() { return events_; }
    SimulatedInputMonitoring& inputMonitoring() { return inputMonitoring_; }
    SimulatedDock& dock() { return dock_; }
    SimulatedPowerManagement& power() { return power_; }
    SimulatedHaptics& haptics() { return haptics_; }
    SimulatedChildProcesses& processes() { return processes_; }
    SimulatedRegistry& registry() { return registry_; }
    SimulatedSystemInfo& systemInfo() { return systemInfo_; }
    SimulatedMicrophone& microphone() { return microphone_; }
    SimulatedSound& sound() { return sound_; }
    SimulatedHotKeys& hotKeys() { return hotKeys_; }
    SimulatedWindowCapture& windowCapture() { return windowCapture_; }
    SimulatedPointer& pointer() { return pointer_; }
    SimulatedWindowScreenshots& windowScreenshots() { return windowScreenshots_; }
    // The one Screen Recording permission, for the screenshots and the capture alike.
    SimulatedScreenRecordingAccess& screenRecordingAccess() { return screenRecordingAccess_; }
    SimulatedLoginItem& loginItem() { return loginItem_; }
    SimulatedIdentifiers& identifiers() { return identifiers_; }
    // The bundle of ports backed by this desktop.
    Services services();

    // Screens.
    Screen addScreen(ScreenSpec spec);
    Screen addScreen(Rect frame) { return addScreen(ScreenSpec(frame)); }
    const std::vector<Screen>& screenList() const { return screens_; }
    void removeScreen(std::size_t index);
    // The screen that counts as main (default: the first).
    void setMainScreen(std::size_t index);

    // Applications.
    SimulatedApplication& addApplication(ApplicationSpec spec);
    // This program, running from the start (never frontmost unless made so).
    SimulatedApplication& thisApplication() { return *thisApplication_; }
    SimulatedApplication* application(std::int32_t processIdentifier) const;
    // Running applications, in launch order.
    std::vector<SimulatedApplication*> applications() const;
    // Activates the application: its windows come to the front and the activation observers
    // hear of it on the main queue (only when it was not frontmost already).
    void makeFrontmost(SimulatedApplication& application);
    SimulatedApplication* frontmost() const;
    // Makes an application bundle known to bundle lookups, and present as a folder, without
    // running it.
    void installApplication(std::filesystem::path bundlePath, std::optional<std::string> bundleIdentifier);

    // The user presses and releases a key with modifiers (Quartz event flags). A registered hot
    // key takes the press; otherwise the key-down taps hear it and the frontmost application
    // gets it. True when a hot key took it.
    bool pressKey(std::uint16_t keyCode, std::uint64_t flags);

    // What the user does with the left mouse button.
    enum class MouseAction { down, drag, up };
    // A press that starts this close below a window's top edge drags the window.
    static constexpr double titleStripHeight = 28;
    // The user presses, drags or releases the left mouse button at a point (global coordinates:
    // origin at the top left of the first screen, y down) with these modifier keys held (Quartz
    // flags), moving the pointer there. A change of the held keys is first heard as a modifier
    // change. A press activates the application of the front-most window under the pointer;
    // one on that window's title strip starts a drag that moves the window with the pointer, as
    // the system does (its top edge stays below the menu bar), until the release. The global
    // mouse monitors hear each event after the window has moved.
    void mouse(MouseAction action, Point at, std::uint64_t modifierFlags);

    // Trackpads (see SimulatedMultitouch for failures and records).
    SimulatedTrackpad& addTrackpad(bool builtIn) { return multitouch_.addTrackpad(builtIn); }

    // Windows.
    SimulatedWindow* window(std::uint32_t number) const;
    // Every open window, front to back (minimized and hidden ones included).
    std::vector<SimulatedWindow*> windowOrder() const;

    // Accessibility elements.
    SimulatedElement* element(AXElement handle) const;
    SimulatedElement& systemWideElement() { return *systemWide_; }
    // An element of no application's tree (for tests that build free-standing elements).
    SimulatedElement& createElement(std::int32_t processIdentifier, SimulatedElement::Role role);

    // Permissions and failures.
    void setTrusted(bool trusted) { trusted_ = trusted; }
    bool isTrusted() const { return trusted_; }
    // What trust rests on (a user's permission unless set: an X11 desktop's window manager).
    void setTrustSource(Accessibility::TrustSource source) { trustSource_ = source; }
    // What the Accessibility says is missing while untrusted (Accessibility::untrustedReason).
    void setUntrustedReason(std::string reason) { untrustedReason_ = std::move(reason); }
    int trustPromptCount() const { return trustPrompts_; }
    // Reading the attribute fails with the error: on one element, or on every element when
    // none is given.
    void refuseAttribute(std::optional<AXElement> element, std::string attribute, AXError error);
    // Setting the attribute fails with the error.
    void refuseSetting(std::optional<AXElement> element, std::string attribute, AXError error);
    void clearAccessibilityFailures();
    void setWindowNumbersAvailable(bool available) { windowNumbersAvailable_ = available; }
    void setWindowListReadable(bool readable) { windowListReadable_ = readable; }

    // The dynamic libraries and their symbols, for the program's run-time lookups.
    SimulatedLibraries& libraries() { return libraries_; }

    // Effects, in the order they happened. The simulated services record here.
    EffectLog& effects() { return effects_; }
    void recordEffect(Effect::Detail detail);

    // Records.
    const std::vector<AttributeWrite>& attributeWrites() const { return attributeWrites_; }
    const std::vector<PerformedAction>& performedActions() const { return performedActions_; }
    void clearRecords();

private:
    friend class SimulatedAccessibility;
    friend class SimulatedApplication;
    friend class SimulatedWindow;
    friend class SimulatedWindowServer;
    friend class SimulatedScreens;
    friend class SimulatedWorkspace;

    struct Refusal {
        std::optional<AXElement> element;
        std::string attribute;
        AXError error;
    };

    SimulatedWindow& createWindow(SimulatedApplication& application, Rect frame, std::string title);
    void orderFront(SimulatedWindow& window);
    void removeFromOrder(SimulatedWindow& window);
    std::optional<AXError> refusal(const std::vector<Refusal>& refusals, AXElement element,
                                   std::string_view attribute) const;
    std::uint64_t addObserver(std::function<void(const RunningApplication&)> observer);

    std::unique_ptr<TemporaryFolder> temporaryHome_;
    std::filesystem::path home_;
    ManualScheduler scheduler_;
    SimulatedPreferences preferences_;
    SimulatedFiles files_;
    CapturedDiagnostics diagnostics_;
    Scheduler* mainQueue_;
    SimulatedMultitouch multitouch_;

    std::uint64_t nextElement_ = 1;
    std::map<std::uint64_t, std::unique_ptr<SimulatedElement>> elements_;
    SimulatedElement* systemWide_ = nullptr;
    std::vector<std::unique_ptr<SimulatedApplication>> applications_;
    SimulatedApplication* thisApplication_ = nullptr;
    std::int32_t nextProcessIdentifier_ = 500;
    std::int32_t frontmost_ = 0;
    std::vector<std::unique_ptr<SimulatedWindow>> windows_;
    std::vector<SimulatedWindow*> order_;
    std::uint32_t nextWindowNumber_ = 100;
    std::vector<Screen> screens_;
    std::size_t mainScreen_ = 0;
    std::uint32_t nextDisplayID_ = 1;
    std::map<std::filesystem::path, std::optional<std::string>> bundles_;
    std::map<std::int32_t, AXElement> orphanApplicationElements_;

    bool trusted_;
    Accessibility::TrustSource trustSource_ = Accessibility::TrustSource::userPermission;
    std::string untrustedReason_;
    int trustPrompts_ = 0;
    bool windowNumbersAvailable_ = true;
    bool windowListReadable_ = true;
    // The modifier keys the mouse lines hold, and the window a press on its title strip drags
    // with the offset of the pointer from its origin.
    std::uint64_t heldModifiers_ = 0;
    struct WindowDrag {
        std::uint32_t window;
        Point offset;
    };
    std::optional<WindowDrag> windowDrag_;
    std::vector<Refusal> readRefusals_;
    std::vector<Refusal> writeRefusals_;
    std::vector<AttributeWrite> attributeWrites_;
    std::vector<PerformedAction> performedActions_;

    std::uint64_t nextObserver_ = 1;
    std::shared_ptr<std::map<std::uint64_t, std::function<void(const RunningApplication&)>>> observers_;

    std::unique_ptr<SimulatedWorkspace> workspace_;
    std::unique_ptr<SimulatedAccessibility> accessibility_;
    std::unique_ptr<SimulatedWindowServer> windowServer_;
    std::unique_ptr<SimulatedScreens> screensPort_;

    EffectLog effects_;
    SimulatedLibraries libraries_;
    SimulatedEvents events_{*this};
    SimulatedInputMonitoring inputMonitoring_{*this};
    SimulatedDock dock_{*this};
    SimulatedPowerManagement power_{*mainQueue_};
    SimulatedHaptics haptics_{*this};
    SimulatedChildProcesses processes_{*this};
    SimulatedRegistry registry_;
    SimulatedSystemInfo systemInfo_;
    SimulatedMicrophone microphone_;
    SimulatedSound sound_{*this};
    SimulatedHotKeys hotKeys_;
    SimulatedScreenRecordingAccess screenRecordingAccess_;
    SimulatedWindowCapture windowCapture_{*this};
    SimulatedPointer pointer_{*mainQueue_};
    SimulatedWindowScreenshots windowScreenshots_{*this};
    SimulatedLoginItem loginItem_;
    SimulatedIdentifiers identifiers_;
};

} // namespace platform::sim

} // namespace corvane
