/*
 * Opens the Accessibility settings pane through the workspace, ignoring the result.
 */
#include "Quillmont/windows/Permissions.h"

#include "platform/Workspace.h"

namespace corvane {

void Permissions::openSettings(platform::Workspace& workspace) { (void)workspace.openURL(accessibilitySettings); }

} // namespace corvane
