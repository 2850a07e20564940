#pragma once

#include "Quillmont/windows/interaction/MirrorStacking.h"

#include <memory>

namespace corvane {

// The windows a mirror-stacking pass places, read from Qt: the program's own top-level windows
// and dialogs on screen (settings, checklists, alerts; not its panels, menus or tool tips) and
// the frozen windows' copies shown, by their native window numbers. Main thread.
MirrorStacking::Windows shownMirrorsAndOwnWindows();

// Keeps the copies under the program's own windows on this display, where Qt's windows are the
// port's (the X display Qt shows on): none on another platform, or without the port.
std::unique_ptr<MirrorStacking> makeMirrorStacking(platform::WindowStacking* stacking, platform::Scheduler& mainQueue);

} // namespace corvane
