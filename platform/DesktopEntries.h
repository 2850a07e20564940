#pragma once

#include "ZadizezIved/Result.h"
#include "platform/Files.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

namespace platform {

// One desktop entry (a *.desktop file of an "applications" folder): how a Linux desktop names,
// finds and starts an application. Only the keys of its main group ("[Desktop Entry]") count;
// string values have their escapes (\s, \n, \t, \r, \\) resolved.
struct DesktopEntry {
    // The desktop file ID without ".desktop": the path below its applications folder with "/"
    // as "-" ("kde/konsole.desktop" is "kde-konsole").
    std::string id;
    std::filesystem::path file;
    std::string type;
    // Name in the messages locale when the entry has it, else its plain Name.
    std::string name;
    std::optional<std::string> exec;
    std::optional<std::string> tryExec;
    // Path: the folder the program starts in.
    std::optional<std::string> workingDirectory;
    std::optional<std::string> startupWMClass;
    std::optional<std::string> icon;
    // Hidden=true: the entry counts as deleted. NoDisplay=true: an application not to offer in
    // menus (it still runs and owns windows).
    bool hidden = false;
    bool noDisplay = false;
    // OnlyShowIn and NotShowIn: the desktops (named as XDG_CURRENT_DESKTOP names them) the entry
    // is meant for, or not meant for; none when the key is missing.
    std::optional<std::vector<std::string>> onlyShowIn;
    std::optional<std::vector<std::string>> notShowIn;

    // An application that can be started: Type=Application, a name, not deleted.
    bool isApplication() const { return !hidden && type == "Application" && !name.empty(); }
    // Whether a menu of a session of these desktops (XDG_CURRENT_DESKTOP's list, most specific
    // first) offers the entry: the first of them that either list names decides; when neither
    // names any, only an entry without OnlyShowIn is offered.
    bool shownIn(const std::vector<std::string>& desktops) const;

    // The Exec line as the program and its arguments, quoting resolved and field codes filled
    // (the files go where %f or %F stand, URLs where %u or %U do, %i gives "--icon" and the
    // icon, %c the name, %k the entry's file, %% a "%"; deprecated codes go away). Each
    // argument stays one argument: nothing is ever split again or handed to a shell. An error
    // when there is no Exec, its quoting is broken or it uses an unknown field code.
    Result<std::vector<std::string>> commandLine(const std::vector<std::string>& files = {}) const;

    friend bool operator==(const DesktopEntry&, const DesktopEntry&) = default;
};

// Reads a desktop entry's text. `locale` is the messages locale as the environment gives it
// ("de_DE.UTF-8@euro"; empty for none).
DesktopEntry parseDesktopEntry(std::string_view text, std::string_view locale = {});

// The desktop entries of the XDG data folders, read through the files port (only regular files,
// never waiting on a pipe, never past the port's size limit) so that a FIFO or a link to a
// device in an applications folder is skipped instead of hanging or filling memory.
class DesktopEntries {
public:
    // The folders, locale and search path, as the files port gives them.
    using Options = Files::ApplicationEntries;

    DesktopEntries(Files& files, Options options);

    // Every entry, by ID: an earlier folder's entry wins over a later one of the same ID, also
    // when it is deleted (Hidden), which then hides the later one. Sorted by ID.
    std::vector<DesktopEntry> all();
    // The applications a chooser offers: entries that are applications, not NoDisplay, meant
    // for the current desktops (OnlyShowIn, NotShowIn) and whose TryExec program can run; sorted
    // by name.
    std::vector<DesktopEntry> shownApplications();
    // The entry of a desktop file ID (with or without ".desktop"); none when no folder has it or
    // it is deleted.
    std::optional<DesktopEntry> entry(std::string_view id);
    // Whether the entry's TryExec program is there and executable: an absolute path, or a name
    // found in the search path (true without TryExec or search path).
    bool tryExecFound(const DesktopEntry& entry);

    // The "applications" folders of XDG_DATA_HOME and XDG_DATA_DIRS, in that order; relative
    // data folders are skipped.
    static std::vector<std::filesystem::path> applicationFolders(const std::filesystem::path& dataHome,
                                                                 const std::vector<std::filesystem::path>& dataDirs);
    // The messages locale from LC_ALL, LC_MESSAGES or LANG, the first that is set and not empty.
    static std::string messagesLocale(const char* lcAll, const char* lcMessages, const char* lang);

private:
    Files& files_;
    Options options_;
};

} // namespace platform

} // namespace corvane
