#include "Quillmont/windows/Permissions.h"

#include "platform/Services.h"
#include "platform/Workspace.h"

namespace corvane {

void Permissions::openSettings(platform::Workspace& workspace) { (void)workspace.openURL(accessibilitySettings); }

void Permissions::openSettings() { openSettings(platform::Services::installed().requireWorkspace()); }

} // namespace corvane
