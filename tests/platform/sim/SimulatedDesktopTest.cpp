/*
 * Exercises the simulated desktop that other code can be run against: applications, windows,
 * accessibility elements, screens and files behind the platform's service interfaces. A test
 * changes the model, for instance by adding or closing a window, and reads the outcome through a
 * service, or writes through a service and looks at the model. The services share one state, so a
 * window moved through Accessibility has moved in the window list too. Activation notices wait in
 * the main queue until the scheduler runs. Other tests switch on failures, replace elements with
 * their own trees, or check the desktop's lifetime.
 */
#include "platform/Accessibility.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"
#include "platform/sim/SimulatedDesktop.h"

#include <gtest/gtest.h>

namespace corvane {

using platform::AXElement;
using platform::AXError;
using platform::AXValue;
using platform::sim::SimulatedDesktop;

namespace {

// Gives each test a fresh desktop with Safari running and no windows. The references below point
// into the desktop, so it has to be declared first.
class SimulatedDesktopTest : public testing::Test {
protected:
    SimulatedDesktop desktop;
    platform::Accessibility& ax = desktop.accessibility();
    platform::sim::SimulatedApplication& safari = desktop.addApplication(
        SimulatedDesktop::ApplicationSpec("com.apple.Safari", "Safari").bundle("/Applications/Safari.app"));

    // Keeps the order of the window server's list, so a comparison checks stacking as well as
    // which windows are listed.
    std::vector<std::uint32_t> listedNumbers() {
        std::vector<std::uint32_t> numbers;
        auto list = desktop.windowServer().onScreenWindows();
        for (const auto& entry : list.value()) {
            numbers.push_back(*entry.number);
        }
        return numbers;
    }

    // For reads that should succeed. A failed one marks the test as failed and returns an empty
    // string value, so the caller's comparison can still go on.
    AXValue read(AXElement element, std::string_view attribute) {
        auto result = ax.copyAttributeValue(element, attribute);
        EXPECT_TRUE(result.ok()) << attribute << " answered " << static_cast<int>(result.error);
        return result.value.value_or(AXValue(""));
    }
};

} // namespace

TEST_F(SimulatedDesktopTest, AWindowIsOneObjectAcrossWindowListAccessibilityAndWorkspace) {
    auto& window = safari.addWindow(Rect(100, 50, 800, 600), "Start Page");
    desktop.makeFrontmost(safari);

    auto list = desktop.windowServer().onScreenWindows();
    // Stops the test here if the list could not be read, before it is dereferenced.
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0].number, window.number());
    EXPECT_EQ((*list)[0].ownerPID, safari.processIdentifier());
    EXPECT_EQ((*list)[0].layer, 0);
    EXPECT_EQ((*list)[0].bounds, Rect(100, 50, 800, 600));
    EXPECT_EQ((*list)[0].ownerName, "Safari");

    AXElement app = ax.applicationElement(safari.processIdentifier());
    // Asking by pid leads to the same element as the model object, so handles from either side can
    // be compared.
    EXPECT_EQ(app, safari.element().handle());
    EXPECT_EQ(read(app, "AXWindows"), AXValue(std::vector<AXElement>{window.elementHandle()}));
    AXElement focused = *read(app, "AXFocusedWindow").element();
    EXPECT_EQ(ax.windowNumber(focused).value, window.number());
    EXPECT_EQ(ax.processIdentifier(focused).value, safari.processIdentifier());
    EXPECT_EQ(read(ax.systemWideElement(), "AXFocusedApplication"), AXValue(app));
    EXPECT_EQ(desktop.workspace().frontmostApplication()->bundleIdentifier, "com.apple.Safari");

    // Moving through Accessibility moves the window the window server lists.
    EXPECT_EQ(ax.setAttributeValue(focused, "AXPosition", Point{0, 25}), AXError::success);
    EXPECT_EQ(ax.setAttributeValue(focused, "AXSize", Size{720, 875}), AXError::success);
    // The two writes combine: the origin comes from AXPosition and the size from AXSize.
    EXPECT_EQ(window.frame(), Rect(0, 25, 720, 875));
    EXPECT_EQ(desktop.windowServer().onScreenWindows()->at(0).bounds, Rect(0, 25, 720, 875));
    EXPECT_EQ(read(focused, "AXSize"), AXValue(Size{720, 875}));
    // Writes are recorded in order; the many reads above add nothing.
    ASSERT_EQ(desktop.attributeWrites().size(), 2u);
    EXPECT_EQ(desktop.attributeWrites()[0].attribute, "AXPosition");
}

TEST_F(SimulatedDesktopTest, WindowListIsFrontToBackByLayerAndLeavesHiddenWindowsOut) {
    auto& terminal = desktop.addApplication({"com.apple.Terminal", "Terminal"});
    auto& back = safari.addWindow(Rect(0, 0, 100, 100));
    auto& front = terminal.addWindow(Rect(0, 0, 100, 100));
    auto& panel = terminal.addWindow(Rect(0, 0, 10, 10));
    // A higher layer is listed before the ordinary windows on layer 0, whichever application is in
    // front.
    panel.setLayer(23);
    auto& desktopIcons = terminal.addWindow(Rect(0, 0, 10, 10));
    // Marks the window as part of the desktop itself, which keeps it out of the list below.
    desktopIcons.setDesktopElement(true);
    EXPECT_EQ(listedNumbers(), (std::vector<std::uint32_t>{panel.number(), front.number(), back.number()}));

    // Brings Safari's window ahead of Terminal's within layer 0, while the panel on layer 23 stays
    // first.
    desktop.makeFrontmost(safari);
    EXPECT_EQ(listedNumbers(), (std::vector<std::uint32_t>{panel.number(), back.number(), front.number()}));

    back.setMinimized(true);
    EXPECT_EQ(listedNumbers(), (std::vector<std::uint32_t>{panel.number(), front.number()}));
    // Hiding the application takes both of its remaining windows off the list at once.
    terminal.setHidden(true);
    EXPECT_TRUE(listedNumbers().empty());
    // Minimized windows stay in the application's window list.
    EXPECT_EQ(read(safari.element().handle(), "AXWindows"), AXValue(std::vector<AXElement>{back.elementHandle()}));
    // Safari's only window is minimized, so there is none to be focused: the attribute exists but
    // has no value.
    EXPECT_EQ(ax.copyAttributeValue(safari.element().handle(), "AXFocusedWindow").error, AXError::noValue);
}

TEST_F(SimulatedDesktopTest, ClosedWindowsAndQuitApplicationsLeaveInvalidElements) {
    auto& first = safari.addWindow(Rect(0, 0, 100, 100), "first");
    auto& second = safari.addWindow(Rect(0, 0, 100, 100), "second");
    // The newest window takes the focus, and closing it hands the focus back to the one before.
    EXPECT_EQ(safari.focusedWindow(), &second);
    second.close();
    EXPECT_EQ(safari.focusedWindow(), &first);
    EXPECT_EQ(ax.copyAttributeValue(second.elementHandle(), "AXTitle").error, AXError::invalidUIElement);
    // A closed window's object is kept by the desktop and can still be looked up by number, so the
    // reference stays usable. Only its element has become invalid.
    EXPECT_EQ(desktop.window(second.number()), &second);
    EXPECT_FALSE(second.isOpen());

    std::int32_t pid = safari.processIdentifier();
    safari.terminate();
    EXPECT_TRUE(desktop.workspace().applicationsWithBundleIdentifier("com.apple.Safari").empty());
    EXPECT_FALSE(desktop.workspace().runningApplication(pid));
    EXPECT_TRUE(listedNumbers().empty());
    // An element can be had for a pid that is no longer running; the failure appears when it is
    // read. The error is cannotComplete, as for a pid that never existed, and not the
    // invalidUIElement of a closed window.
    AXElement gone = ax.applicationElement(pid);
    EXPECT_EQ(ax.copyAttributeValue(gone, "AXWindows").error, AXError::cannotComplete);
    EXPECT_EQ(ax.copyAttributeValue(ax.applicationElement(99999), "AXWindows").error, AXError::cannotComplete);
    // Two elements for the same unknown pid compare equal, so identity depends on the pid and not
    // on the request.
    EXPECT_EQ(ax.applicationElement(99999), ax.applicationElement(99999));
}

TEST_F(SimulatedDesktopTest, ActivationIsAnnouncedOnTheMainQueueOnlyOnChange) {
    auto& finder = desktop.addApplication({"com.apple.finder", "Finder"});
    std::vector<std::string> heard;
    // The handler is called only while this subscription is active.
    auto subscription = desktop.workspace().observeActivation(
        [&](const platform::RunningApplication& app) { heard.push_back(*app.bundleIdentifier); });

    desktop.makeFrontmost(finder);
    // Finder is already in front, so this second call adds no notice and one is heard in the end.
    desktop.makeFrontmost(finder);
    EXPECT_TRUE(heard.empty()); // not before the main queue runs
    desktop.scheduler().runPending();
    EXPECT_EQ(heard, std::vector<std::string>{"com.apple.finder"});

    // After this, the change to Safari below is no longer heard, even though the queue runs.
    subscription.cancel();
    desktop.makeFrontmost(safari);
    desktop.scheduler().runPending();
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(SimulatedDesktopTest, WorkspaceKnowsThisProgramAndBundles) {
    auto running = desktop.workspace().runningApplications();
    // Two, because the desktop lists the running program itself ahead of Safari.
    ASSERT_EQ(running.size(), 2u);
    EXPECT_EQ(running[0].processIdentifier, desktop.workspace().currentProcessIdentifier());
    EXPECT_EQ(running[1].bundleIdentifier, "com.apple.Safari");

    EXPECT_EQ(desktop.workspace().bundleIdentifier("/Applications/Safari.app"), "com.apple.Safari");
    EXPECT_EQ(desktop.workspace().applicationPath("com.apple.Safari"),
              std::filesystem::path("/Applications/Safari.app"));
    desktop.installApplication("/System/Applications/Apps.app", "com.apple.apps.launcher");
    EXPECT_EQ(desktop.workspace().bundleIdentifier("/System/Applications/Apps.app"), "com.apple.apps.launcher");
    // A bundle can be installed without an identifier. The question then has the same answer as
    // for a path that is no bundle.
    desktop.installApplication("/Applications/Unsigned.app", std::nullopt);
    EXPECT_EQ(desktop.workspace().bundleIdentifier("/Applications/Unsigned.app"), std::nullopt);
    EXPECT_EQ(desktop.workspace().bundleIdentifier("/tmp/not-a-bundle"), std::nullopt);

    // Installed bundles are folders of the file system too.
    EXPECT_TRUE(desktop.files().exists("/System/Applications/Apps.app"));
    // The trailing slash makes no difference. This folder comes from the bundle path given to
    // Safari in the fixture, not from an installApplication call.
    EXPECT_TRUE(desktop.files().isDirectory("/Applications/Safari.app/"));
    EXPECT_FALSE(desktop.files().exists("/System/Applications/Launchpad.app"));
}

TEST_F(SimulatedDesktopTest, StandardWindowAttributesFollowTheModel) {
    auto& window = safari.addWindow(Rect(10, 20, 300, 200), "Downloads");
    // Larger than the window's present 300 by 200, so that the resize further down runs into it.
    window.setMinimumSize(Size{400, 300});
    AXElement element = window.elementHandle();
    EXPECT_EQ(read(element, "AXRole"), AXValue("AXWindow"));
    EXPECT_EQ(read(element, "AXSubrole"), AXValue("AXStandardWindow"));
    EXPECT_EQ(read(element, "AXTitle"), AXValue("Downloads"));
    EXPECT_EQ(read(element, "AXMain"), AXValue(true));
    EXPECT_EQ(ax.isAttributeSettable(element, "AXPosition").value, true);
    EXPECT_EQ(ax.isAttributeSettable(element, "AXTitle").value, false);
    EXPECT_EQ(ax.copyAttributeValue(element, "AXNoSuchThing").error, AXError::attributeUnsupported);

    // The application keeps its minimum size.
    EXPECT_EQ(ax.setAttributeValue(element, "AXSize", Size{100, 100}), AXError::success);
    // The write reported success although the size asked for was 100 by 100: as with a real
    // application, success does not mean the exact size was taken, so callers have to read it
    // back.
    EXPECT_EQ(window.frame().size, (Size{400, 300}));
    // A size where a point belongs is refused for its type.
    EXPECT_EQ(ax.setAttributeValue(element, "AXPosition", Size{1, 1}), AXError::illegalArgument);
    EXPECT_EQ(ax.setAttributeValue(element, "AXMinimized", true), AXError::success);
    EXPECT_TRUE(window.isMinimized());

    // Takes the focus from the first window, so that raising that one below has a visible effect.
    auto& other = safari.addWindow(Rect(0, 0, 10, 10));
    EXPECT_EQ(safari.focusedWindow(), &other);
    EXPECT_EQ(ax.performAction(element, "AXRaise"), AXError::success);
    EXPECT_EQ(desktop.windowOrder().front(), &window);
    EXPECT_EQ(ax.performAction(element, "AXPress"), AXError::actionUnsupported);
    // The unsupported AXPress is counted too: the record holds attempts, not just successes.
    EXPECT_EQ(desktop.performedActions().size(), 2u);
}

TEST_F(SimulatedDesktopTest, TestsBuildTheirOwnElementTrees) {
    auto& panel = safari.addWindow(Rect(400, 200, 600, 60));
    // Children are made by their parent, which returns a reference for filling in attributes.
    auto& field = panel.element().addChild();
    field.set("AXIdentifier", "SpotlightSearchField");
    auto& toggle = field.addChild();
    int presses = 0;
    // The set and onAction calls chain on the same element. The action refers to the local
    // counter, so it must not be performed after this test's scope ends.
    toggle.set("AXValue", 0.0, /*settable*/ true).onAction("AXPress", [&] {
        ++presses;
        return AXError::success;
    });

    EXPECT_EQ(read(panel.elementHandle(), "AXChildren"), AXValue(std::vector<AXElement>{field.handle()}));
    EXPECT_EQ(read(field.handle(), "AXIdentifier"), AXValue("SpotlightSearchField"));
    EXPECT_EQ(ax.setAttributeValue(toggle.handle(), "AXValue", 1.0), AXError::success);
    EXPECT_EQ(read(toggle.handle(), "AXValue"), AXValue(1.0));
    // Attributes set without the settable flag can be read but not written, unlike AXValue on the
    // toggle.
    EXPECT_EQ(ax.setAttributeValue(field.handle(), "AXIdentifier", "x"), AXError::attributeUnsupported);
    EXPECT_EQ(ax.performAction(toggle.handle(), "AXPress"), AXError::success);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(ax.setMessagingTimeout(field.handle(), 0.1), AXError::success);
    // The timeout is kept on the element it was set for.
    EXPECT_DOUBLE_EQ(field.messagingTimeout(), 0.1);
}

TEST_F(SimulatedDesktopTest, TheElementAtAPointIsTheOneInFrontOfAnyApplication) {
    auto& notes = desktop.addApplication(SimulatedDesktop::ApplicationSpec("com.apple.Notes", "Notes"));
    auto& back = safari.addWindow(Rect(0, 0, 500, 500));
    auto& front = notes.addWindow(Rect(300, 300, 400, 400));
    auto& button = front.element().addChild();
    // Elements are hit by their own position and size. The button covers 310 to 330 both ways,
    // inside the Notes window, which spans 300 to 700.
    button.set("AXPosition", AXValue(Point{310, 310})).set("AXSize", AXValue(Size{20, 20}));
    const AXElement everything = ax.systemWideElement();

    EXPECT_EQ(ax.elementAtPosition(everything, {100, 100}).value, back.elementHandle());
    // This point lies in both windows, since Safari's reaches to 500; the Notes window was added
    // later and is in front.
    EXPECT_EQ(ax.elementAtPosition(everything, {400, 400}).value, front.elementHandle());
    EXPECT_EQ(ax.elementAtPosition(everything, {315, 315}).value, button.handle());
    // An application element answers only with its own elements.
    EXPECT_EQ(ax.elementAtPosition(safari.element().handle(), {400, 400}).value, back.elementHandle());
    // A minimized window can no longer be hit, and nothing else lies at 100,100.
    back.setMinimized(true);
    EXPECT_EQ(ax.elementAtPosition(everything, {100, 100}).error, AXError::noValue);
}

TEST_F(SimulatedDesktopTest, InjectedFailures) {
    auto& window = safari.addWindow(Rect(0, 0, 100, 100));
    AXElement app = safari.element().handle();

    // A refusal can be tied to one element, as here, or be given no element, as on the next line,
    // where it then affects the Safari application as well.
    desktop.refuseAttribute(app, "AXFocusedWindow", AXError::noValue);
    desktop.refuseAttribute(std::nullopt, "AXWindows", AXError::cannotComplete);
    desktop.refuseSetting(window.elementHandle(), "AXSize", AXError::cannotComplete);
    EXPECT_EQ(ax.copyAttributeValue(app, "AXFocusedWindow").error, AXError::noValue);
    EXPECT_EQ(ax.copyAttributeValue(app, "AXWindows").error, AXError::cannotComplete);
    EXPECT_EQ(ax.setAttributeValue(window.elementHandle(), "AXSize", Size{1, 1}), AXError::cannotComplete);
    // A refused write leaves the window as it was, yet it is still recorded, together with the
    // error it got.
    EXPECT_EQ(window.frame().size, (Size{100, 100}));
    EXPECT_EQ(desktop.attributeWrites().back().result, AXError::cannotComplete);
    desktop.clearAccessibilityFailures();
    EXPECT_TRUE(ax.copyAttributeValue(app, "AXWindows").ok());

    // Two different failures follow. With one unreadable window the answer is the number 0; with
    // window numbers unavailable altogether, the call itself fails.
    window.setNumberReadable(false);
    EXPECT_EQ(ax.windowNumber(window.elementHandle()).value, 0u);
    desktop.setWindowNumbersAvailable(false);
    EXPECT_FALSE(ax.canReadWindowNumbers());
    EXPECT_FALSE(ax.windowNumber(window.elementHandle()).ok());

    desktop.setWindowListReadable(false);
    // No list at all, which callers must tell apart from an empty list.
    EXPECT_FALSE(desktop.windowServer().onScreenWindows());

    desktop.setTrusted(false);
    EXPECT_FALSE(ax.isTrusted());
    // Asking with false only checks, so no prompt is counted. Asking with true counts one, and the
    // answer is still false, as the prompt alone grants nothing.
    EXPECT_FALSE(ax.requestTrust(false));
    EXPECT_EQ(desktop.trustPromptCount(), 0);
    EXPECT_FALSE(ax.requestTrust(true));
    EXPECT_EQ(desktop.trustPromptCount(), 1);
    // Without trust, reads and writes both end in apiDisabled, even for elements obtained earlier.
    EXPECT_EQ(ax.copyAttributeValue(app, "AXTitle").error, AXError::apiDisabled);
    EXPECT_EQ(ax.setAttributeValue(window.elementHandle(), "AXPosition", Point{}), AXError::apiDisabled);
}

TEST_F(SimulatedDesktopTest, ScreensInOrderWithDefaultVisibleFramesAndNumbers) {
    EXPECT_FALSE(desktop.screens().mainScreen());
    desktop.addScreen(Rect(0, 0, 1440, 900));
    desktop.addScreen(SimulatedDesktop::ScreenSpec(Rect(1440, 0, 1920, 1080)).named("External"));
    desktop.addScreen(SimulatedDesktop::ScreenSpec(Rect(-800, 0, 800, 600)).display(std::nullopt));
    auto screens = desktop.screens().screens();
    ASSERT_EQ(screens.size(), 3u);
    // The first screen loses 25 of its 900 in height by default, giving 875, while the second
    // keeps its full frame.
    EXPECT_EQ(screens[0].visibleFrame, Rect(0, 0, 1440, 875));
    EXPECT_EQ(screens[0].displayID, 1u);
    EXPECT_EQ(screens[1].visibleFrame, Rect(1440, 0, 1920, 1080));
    // Display numbers are given out from 1 in the order the screens were added; the third asked
    // for none.
    EXPECT_EQ(screens[1].displayID, 2u);
    EXPECT_EQ(screens[1].name, "External");
    EXPECT_EQ(screens[2].displayID, std::nullopt);
    EXPECT_EQ(desktop.screens().mainScreen(), screens[0]);
    // Takes an index counted from 0, so this is the screen named External.
    desktop.setMainScreen(1);
    EXPECT_EQ(desktop.screens().mainScreen(), screens[1]);
}

// Compares addresses, not values: code that gets its services from the bundle acts on the very
// objects the test inspects through the desktop.
TEST(SimulatedDesktopServices, TheBundleIsTheDesktopsOwnPorts) {
    SimulatedDesktop desktop;
    const platform::Services services = desktop.services();
    EXPECT_EQ(&services.requireScheduler(), &desktop.scheduler());
    EXPECT_EQ(&services.requireFiles(), &desktop.files());
    EXPECT_EQ(&services.requireWorkspace(), &desktop.workspace());
    EXPECT_EQ(&services.requireAccessibility(), &desktop.accessibility());
    EXPECT_EQ(&services.requireWindowServer(), &desktop.windowServer());
    EXPECT_EQ(&services.requireScreens(), &desktop.screens());
    EXPECT_EQ(&services.requireIdentifiers(), &desktop.identifiers());
}

TEST(SimulatedDesktopServicesDeathTest, MissingServiceStopsWithItsName) {
    platform::Services empty;
    // The statement runs in a child process, which must die with this text on standard error; the
    // test program itself goes on.
    EXPECT_DEATH(empty.requireScheduler(), "the scheduler is not installed");
}

TEST(SimulatedDesktopHome, OwnsATemporaryHomeAndCapturesDiagnostics) {
    // Declared outside the block so that the path outlives the desktop, whose destruction removes
    // the folder.
    std::filesystem::path home;
    {
        SimulatedDesktop desktop;
        home = desktop.home();
        EXPECT_TRUE(std::filesystem::is_directory(home));
        EXPECT_EQ(desktop.files().homeDirectory(), home);
        // Written through the service bundle and read back from the desktop, where the line is
        // kept.
        desktop.services().requireDiagnostics().line("gesture: 3-swipe-left");
        EXPECT_EQ(desktop.diagnostics().lines(), std::vector<std::string>{"gesture: 3-swipe-left"});
    }
    EXPECT_FALSE(std::filesystem::exists(home));
}

} // namespace corvane
