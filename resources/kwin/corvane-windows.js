// Corvane's view of KWin's windows. KWin runs this script on the program's request; it tells the
// program about the windows and the outputs over D-Bus, and carries out the program's requests.
// Written for KWin 5 (clients) and KWin 6 (windows) alike.
//
// To the program (local.quillmont.Corvane.KWin.Report, one JSON text each):
//   {"kind": "windows", "windows": [WINDOW...], "active": ID, "outputs": [OUTPUT...]}
//   {"kind": "window", "window": WINDOW}        one window changed
//   {"kind": "active", "active": ID}            the focus moved ("" for none)
// From the program: Next() answers, when there are any or after a while, a JSON list of
// requests ({"op": "frame" | "minimize" | "fullScreen" | "activate" | "raise" | "close" | "list",
// "id": ID, ...}); the script asks again after each answer, so one call at most waits.

var service = "local.quillmont.Corvane.KWin";
var path = "/local/quillmont/Corvane/KWin";
var iface = "local.quillmont.Corvane.KWin";
var kwin6 = typeof workspace.windowList === "function";

function allWindows() {
    return kwin6 ? workspace.windowList() : workspace.clientList();
}

function activeWindow() {
    return kwin6 ? workspace.activeWindow : workspace.activeClient;
}

function idOf(window) {
    return window ? String(window.internalId) : "";
}

function describe(window) {
    var frame = window.frameGeometry;
    return {
        id: idOf(window),
        resourceClass: String(window.resourceClass || ""),
        resourceName: String(window.resourceName || ""),
        desktopFileName: String(window.desktopFileName || ""),
        caption: String(window.caption || ""),
        pid: window.pid || 0,
        x: frame.x,
        y: frame.y,
        width: frame.width,
        height: frame.height,
        minimized: !!window.minimized,
        fullScreen: !!window.fullScreen,
        normalWindow: !!window.normalWindow,
        // An X11 window (XWayland) has an X window id; its pid is then its own word.
        x11: typeof window.windowId === "number" && window.windowId > 0,
        stackingOrder: window.stackingOrder || 0,
        output: kwin6 && window.output ? String(window.output.name) : ""
    };
}

function outputs() {
    var found = [];
    if (kwin6) {
        var screens = workspace.screens;
        for (var i = 0; i < screens.length; ++i) {
            var frame = screens[i].geometry;
            var usable = workspace.clientArea(KWin.MaximizeArea, screens[i], workspace.currentDesktop);
            found.push({name: String(screens[i].name), frame: [frame.x, frame.y, frame.width, frame.height],
                        usable: [usable.x, usable.y, usable.width, usable.height]});
        }
    } else {
        for (var screen = 0; screen < workspace.numScreens; ++screen) {
            var whole = workspace.clientArea(KWin.ScreenArea, screen, workspace.currentDesktop);
            var area = workspace.clientArea(KWin.MaximizeArea, screen, workspace.currentDesktop);
            found.push({name: "", frame: [whole.x, whole.y, whole.width, whole.height],
                        usable: [area.x, area.y, area.width, area.height]});
        }
    }
    return found;
}

function report(message) {
    callDBus(service, path, iface, "Report", JSON.stringify(message));
}

function reportAll() {
    var windows = allWindows();
    var described = [];
    for (var i = 0; i < windows.length; ++i) described.push(describe(windows[i]));
    report({kind: "windows", windows: described, active: idOf(activeWindow()), outputs: outputs()});
}

function reportWindow(window) {
    report({kind: "window", window: describe(window)});
}

function watch(window) {
    var changed = function () { reportWindow(window); };
    var signals = ["captionChanged", "frameGeometryChanged", "minimizedChanged", "fullScreenChanged",
                   "stackingOrderChanged", "desktopFileNameChanged", "outputChanged", "screenChanged"];
    for (var i = 0; i < signals.length; ++i) {
        if (window[signals[i]] && window[signals[i]].connect) window[signals[i]].connect(changed);
    }
}

function find(id) {
    var windows = allWindows();
    for (var i = 0; i < windows.length; ++i) {
        if (idOf(windows[i]) === id) return windows[i];
    }
    return null;
}

function activate(window) {
    if (window.minimized) window.minimized = false;
    if (kwin6) {
        workspace.activeWindow = window;
    } else {
        workspace.activeClient = window;
    }
}

function perform(request) {
    if (request.op === "list") return reportAll();
    var window = find(request.id);
    if (!window) return;
    if (request.op === "frame") {
        if (window.fullScreen) window.fullScreen = false;
        if (window.setMaximize) window.setMaximize(false, false);
        window.frameGeometry = {x: request.x, y: request.y, width: request.width, height: request.height};
    } else if (request.op === "minimize") {
        window.minimized = !!request.value;
    } else if (request.op === "fullScreen") {
        window.fullScreen = !!request.value;
    } else if (request.op === "activate") {
        activate(window);
    } else if (request.op === "raise") {
        if (typeof workspace.raiseWindow === "function") {
            workspace.raiseWindow(window);
        } else {
            activate(window);
        }
    } else if (request.op === "close") {
        window.closeWindow();
    }
}

// When the program's answer is lost (it was away), the next change asks again.
var askedAt = 0;
function askNext() {
    askedAt = Date.now();
    callDBus(service, path, iface, "Next", function (answer) {
        askedAt = 0;
        var requests = [];
        try {
            requests = JSON.parse(answer);
        } catch (error) {
            requests = [];
        }
        for (var i = 0; i < requests.length && i < 256; ++i) perform(requests[i]);
        askNext();
    });
}
function askAgainIfLost() {
    if (askedAt !== 0 && Date.now() - askedAt > 60000) askNext();
}

function added(window) {
    watch(window);
    reportAll();
    askAgainIfLost();
}

function removed() {
    reportAll();
    askAgainIfLost();
}

function activated(window) {
    report({kind: "active", active: idOf(window)});
    askAgainIfLost();
}

if (kwin6) {
    workspace.windowAdded.connect(added);
    workspace.windowRemoved.connect(removed);
    workspace.windowActivated.connect(activated);
    workspace.screensChanged.connect(reportAll);
} else {
    workspace.clientAdded.connect(added);
    workspace.clientRemoved.connect(removed);
    workspace.clientActivated.connect(activated);
    workspace.numberScreensChanged.connect(reportAll);
    workspace.screenResized.connect(reportAll);
    workspace.clientMinimized.connect(reportWindow);
    workspace.clientUnminimized.connect(reportWindow);
}
workspace.virtualScreenGeometryChanged.connect(reportAll);

var existing = allWindows();
for (var index = 0; index < existing.length; ++index) watch(existing[index]);
reportAll();
askNext();
