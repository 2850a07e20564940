#pragma once

namespace corvane {

namespace platform {

// The names the Accessibility interface knows attributes, actions, roles and subroles by, spelt as
// the system spells them. The program and the simulated desktop both use these, so a misspelt name
// cannot pass for an attribute that merely reads as absent.

namespace AXAttribute {
inline constexpr char children[] = "AXChildren";
inline constexpr char closeButton[] = "AXCloseButton";
inline constexpr char enhancedUserInterface[] = "AXEnhancedUserInterface";
inline constexpr char extrasMenuBar[] = "AXExtrasMenuBar";
inline constexpr char focused[] = "AXFocused";
inline constexpr char focusedApplication[] = "AXFocusedApplication";
inline constexpr char focusedUIElement[] = "AXFocusedUIElement";
inline constexpr char focusedWindow[] = "AXFocusedWindow";
inline constexpr char frame[] = "AXFrame";
inline constexpr char frontmost[] = "AXFrontmost";
inline constexpr char fullScreen[] = "AXFullScreen";
inline constexpr char fullScreenButton[] = "AXFullScreenButton";
inline constexpr char hidden[] = "AXHidden";
inline constexpr char identifier[] = "AXIdentifier";
inline constexpr char main[] = "AXMain";
inline constexpr char mainWindow[] = "AXMainWindow";
inline constexpr char minimizeButton[] = "AXMinimizeButton";
inline constexpr char minimized[] = "AXMinimized";
inline constexpr char orientation[] = "AXOrientation";
inline constexpr char parent[] = "AXParent";
inline constexpr char position[] = "AXPosition";
inline constexpr char role[] = "AXRole";
inline constexpr char size[] = "AXSize";
inline constexpr char subrole[] = "AXSubrole";
inline constexpr char title[] = "AXTitle";
inline constexpr char url[] = "AXURL";
inline constexpr char value[] = "AXValue";
inline constexpr char verticalScrollBar[] = "AXVerticalScrollBar";
// The window an element belongs to.
inline constexpr char window[] = "AXWindow";
inline constexpr char windows[] = "AXWindows";
inline constexpr char zoomButton[] = "AXZoomButton";
} // namespace AXAttribute

namespace AXAction {
inline constexpr char press[] = "AXPress";
inline constexpr char raise[] = "AXRaise";
} // namespace AXAction

// Values of AXAttribute::role.
namespace AXRole {
inline constexpr char application[] = "AXApplication";
inline constexpr char button[] = "AXButton";
inline constexpr char scrollArea[] = "AXScrollArea";
inline constexpr char scrollBar[] = "AXScrollBar";
inline constexpr char sheet[] = "AXSheet";
inline constexpr char systemWide[] = "AXSystemWide";
inline constexpr char webArea[] = "AXWebArea";
inline constexpr char window[] = "AXWindow";
} // namespace AXRole

// Values of AXAttribute::subrole. A title-bar button's subrole is the name of the window
// attribute that leads to it (AXAttribute::closeButton, …).
namespace AXSubrole {
inline constexpr char applicationDockItem[] = "AXApplicationDockItem";
inline constexpr char dialog[] = "AXDialog";
inline constexpr char standardWindow[] = "AXStandardWindow";
inline constexpr char systemDialog[] = "AXSystemDialog";
} // namespace AXSubrole

// Values of AXAttribute::orientation.
namespace AXOrientation {
inline constexpr char vertical[] = "AXVerticalOrientation";
} // namespace AXOrientation

} // namespace platform

} // namespace corvane
