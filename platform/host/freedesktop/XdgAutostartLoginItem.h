#pragma once

#include "ZadizezIved/Result.h"
#include "platform/LoginItem.h"

#include <filesystem>
#include <string>

namespace corvane {

namespace platform {
class Files;
}

namespace platform::host {

// The login item of a Linux desktop: a desktop entry in the user's autostart folder
// ($XDG_CONFIG_HOME/autostart) that starts the program, written as a whole through the files
// port. An entry the user hid (Hidden=true, or switched off in the desktop's own settings) does
// not count as registered; registering writes it afresh.
class XdgAutostartLoginItem final : public LoginItem {
public:
    static constexpr const char* entryName = "corvane.desktop";

    // `autostartFolder` is $XDG_CONFIG_HOME/autostart; `program` the executable to start.
    XdgAutostartLoginItem(Files& files, std::filesystem::path autostartFolder, std::filesystem::path program);

    LoginItemStatus status() override;
    Status registerItem() override;
    Status unregisterItem() override;

    std::filesystem::path entryPath() const { return folder_ / entryName; }

    // The desktop entry that starts the program.
    static Result<std::string> entryText(const std::filesystem::path& program);
    // The program as one argument of an entry's Exec key: quoted, with the characters that the
    // quoting and the key's string value give a meaning escaped, and "%" doubled so that it is
    // never read as a field code. Control characters cannot be written and are refused, and so
    // is a path that is not UTF-8 text.
    static Result<std::string> execArgument(const std::string& program);

private:
    Files& files_;
    std::filesystem::path folder_;
    std::filesystem::path program_;
};

} // namespace platform::host

} // namespace corvane
