/*
 * Turns starting at login on and off by writing, reading back and removing one desktop entry in
 * the autostart folder. The file is the whole record: nothing is cached here, so status sees a
 * change made by the desktop's settings on its next call. Registering builds the text first,
 * entryText calling execArgument for the escaped path, so a path that cannot be written fails
 * before the folder or file is touched.
 */
#include "platform/host/freedesktop/XdgAutostartLoginItem.h"

#include "ZadizezIved/Utf8.h"
#include "platform/Files.h"

#include <sstream>
#include <string_view>
#include <utility>

namespace corvane {

namespace platform::host {

XdgAutostartLoginItem::XdgAutostartLoginItem(Files& files, std::filesystem::path autostartFolder,
                                             std::filesystem::path program)
    : files_(files), folder_(std::move(autostartFolder)), program_(std::move(program)) {}

Result<std::string> XdgAutostartLoginItem::execArgument(const std::string& program) {
    // A desktop entry is UTF-8 text; sessions skip a value that is not.
    if (!isValidUtf8(program)) {
        return Error{"The program\u2019s path is not UTF-8 text and cannot start at login."};
    }
    std::string quoted = "\"";
    for (char c : program) {
        // The cast matters: where char is signed, the bytes of a non-ASCII UTF-8 character are
        // negative and would pass for control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            return Error{"The program\u2019s path holds a control character and cannot start at login."};
        }
        switch (c) {
        // Inside quotes these four take a backslash, which the string value then doubles.
        case '"':
        case '`':
        case '$':
            // For /opt/a$b the file gets "/opt/a\\$b": reading the string value halves the
            // backslashes, and unquoting then turns \$ into $.
            quoted += "\\\\";
            quoted += c;
            break;
        case '\\':
            // One backslash becomes four: two for the quoting, each doubled again for the string
            // value.
            quoted += "\\\\\\\\";
            break;
        case '%':
            quoted += "%%";
            break;
        default:
            quoted += c;
        }
    }
    quoted += '"';
    return quoted;
}

Result<std::string> XdgAutostartLoginItem::entryText(const std::filesystem::path& program) {
    auto exec = execArgument(program.string());
    if (!exec) return exec.error();
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Corvane\n"
           "Comment=Trackpad gestures\n"
           "Icon=corvane\n"
           "Exec=" +
           *exec +
           "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

LoginItemStatus XdgAutostartLoginItem::status() {
    const auto path = entryPath();
    if (!files_.exists(path)) return LoginItemStatus::notRegistered;
    auto text = files_.read(path);
    // An entry that is there but cannot be read counts as not registered, the same as a missing
    // one.
    if (!text) return LoginItemStatus::notRegistered;
    std::istringstream lines(*text);
    std::string line;
    bool inEntry = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with('[')) {
            // Any other group header clears the flag, so the same keys under, say, an action's
            // group do not switch the entry off.
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (inEntry && (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false")) {
            return LoginItemStatus::notRegistered;
        }
    }
    // What Exec names is not compared with program_; a readable entry that is not switched off is
    // enough.
    return LoginItemStatus::enabled;
}

Status XdgAutostartLoginItem::registerItem() {
    if (!files_.exists(program_)) return Error{"Couldn\u2019t find the program at " + program_.string() + "."};
    auto text = entryText(program_);
    if (!text) return text.error();
    if (auto made = files_.createDirectories(folder_); !made) return made;
    // The whole text replaces what was there, which is how a Hidden=true line from before goes
    // away.
    return files_.writeAtomically(entryPath(), *text);
}

Status XdgAutostartLoginItem::unregisterItem() {
    const auto path = entryPath();
    // Nothing to remove is success, so unregistering twice is harmless.
    if (!files_.exists(path)) return Ok{};
    return files_.remove(path);
}

} // namespace platform::host

} // namespace corvane
