#include "Quillmont/windows/LentoraIntegration.h"

#include "platform/Preferences.h"

platform::Defaults LentoraIntegration::preferences(platform::Preferences& preferences) {
    if (auto suite = preferences.suite(bundleIdentifier)) return *suite;
    return preferences.standard();
}
