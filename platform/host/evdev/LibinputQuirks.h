#pragma once

#include "platform/host/evdev/TouchpadDescription.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane {

namespace platform::host {

// The device quirks that libinput ships (/usr/share/libinput/*.quirks) and that a system may add
// (/etc/libinput/local-overrides.quirks): what a touchpad's own description gets wrong, by model.
// Each file is plain ini: "[Section name]", then Match… lines that say which devices the section
// is for, then Model… and Attr… lines that say what is true of them; "#" starts a comment.
//
// Of the attributes, those that say when a contact touches and when it is a palm are read:
// AttrTouchSizeRange and AttrPressureRange ("down:up", down at least up), AttrPalmSizeThreshold
// and AttrPalmPressureThreshold (0 switches the threshold off). A section is for a device when
// all its Match lines hold: MatchName (a shell pattern on the device's name), MatchBus (usb,
// bluetooth, i2c, ps2, rmi, spi), MatchVendor and MatchProduct (hexadecimal, a product may be a
// list separated by ";"), MatchUdevType (only "touchpad" holds for a touchpad) and
// MatchDMIModalias (a shell pattern on the computer's DMI modalias). A Match line of any other
// kind (MatchVersion, MatchDeviceTree, MatchUniq, …) does not hold: nothing here tells it, and a
// quirk for another model would do harm. Sections apply in the order read, a later one's
// attribute over an earlier one's, as libinput does.
//
// The files are the system's, but they are text: a section with a line that does not read (no
// "=", a number that is none, an attribute before a Match line, a line or pattern over
// maximumLineLength) is left out whole, and problems() names each.
class LibinputQuirks {
public:
    static constexpr std::size_t maximumLineLength = 512;

    // Adds the sections of one file's text; `file` names it in problems().
    void add(std::string_view text, std::string_view file = {});
    // What the sections that are for the device say, in order; `dmiModalias` is the computer's
    // ("dmi:bvnLENOVO:…"), empty when unknown (then no MatchDMIModalias section is for it).
    TouchpadQuirks forDevice(const DeviceDescription& device, std::string_view dmiModalias = {}) const;

    std::size_t sectionCount() const { return sections_.size(); }
    const std::vector<std::string>& problems() const { return problems_; }

    // The system's: every *.quirks file of `folder` in name order, then `overrides` (each
    // when it is there).
    static LibinputQuirks installed(const std::filesystem::path& folder = "/usr/share/libinput",
                                    const std::filesystem::path& overrides = "/etc/libinput/local-overrides.quirks");
    // This computer's DMI modalias, empty when the system does not say.
    static std::string dmiModalias(const std::filesystem::path& file = "/sys/class/dmi/id/modalias");

private:
    struct Section {
        std::vector<std::pair<std::string, std::string>> matches;
        TouchpadQuirks attributes;
        // Attributes that a value of 0 switches off: a later section may undo an earlier one.
        bool palmSizeOff = false;
        bool palmPressureOff = false;
    };

    static bool holds(const std::pair<std::string, std::string>& match, const DeviceDescription& device,
                      std::string_view dmiModalias);

    std::vector<Section> sections_;
    std::vector<std::string> problems_;
};

} // namespace platform::host

} // namespace corvane
