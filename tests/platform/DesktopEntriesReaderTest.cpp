/*
 * Writes real .desktop files into a temporary folder and checks what DesktopEntries reads back,
 * which entries it offers, and what argument list an Exec text turns into. The fixture lists a
 * user folder ahead of a shared one, so a precedence test just chooses where to write. Files are
 * written before the reader that is to see them is built, and most questions get a fresh reader,
 * so no check depends on when a reader scans its folders. The command line test at the end touches
 * no disk: it fills a DesktopEntry by hand and calls commandLine() on it.
 */
#include "platform/DesktopEntries.h"
#include "platform/LocalFiles.h"
#include "platform/sim/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>

namespace corvane {

namespace {

class DesktopEntriesReaderTest : public testing::Test {
protected:
    // Creates the missing parent folders first, so a test can write into a subfolder such as kde/
    // directly. The stream is a temporary that closes at the end of its statement, so the text is
    // on disk before a reader opens the file. Writing the same path again replaces the text.
    void write(const std::filesystem::path& file, const std::string& text) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    // The order of the folders is their precedence: user comes before shared. With the defaults
    // the plain Name is used and TryExec is not checked. Several tests create just one of the two
    // folders, so the reader has to cope with a listed folder that does not exist.
    platform::DesktopEntries reader(std::string locale = "", std::string searchPath = "") {
        return platform::DesktopEntries(files, {.folders = {user, shared},
                                                .locale = std::move(locale),
                                                .executableSearchPath = std::move(searchPath)});
    }

    // Declared first because the members below are initialised from its path, and destroyed last
    // for the same reason.
    platform::sim::TemporaryFolder folder;
    platform::LocalFiles files{folder.path()};
    std::filesystem::path user = folder.path() / "home/applications";
    std::filesystem::path shared = folder.path() / "usr/applications";
};

// Keeps the order of the entries, so comparing the result with a list checks the sorting as well
// as the selection.
std::vector<std::string> idsOf(const std::vector<platform::DesktopEntry>& entries) {
    std::vector<std::string> ids;
    for (const auto& entry : entries) ids.push_back(entry.id);
    return ids;
}

} // namespace

// A pipe would block a plain read forever and a link to /dev/zero never ends: both are skipped
// and the entries around them still read.
TEST_F(DesktopEntriesReaderTest, SkipsAFifoAndALinkToAnEndlessDevice) {
    write(shared / "a.desktop", "[Desktop Entry]\nType=Application\nName=A\nExec=a\n");
    // mkfifo does not create parent folders, and write() has not been used for this folder yet.
    std::filesystem::create_directories(user);
    // The owner may read the pipe, so it has to be skipped for what it is and not because opening
    // it is refused.
    ASSERT_EQ(::mkfifo((user / "fifo.desktop").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", shared / "zero.desktop");
    write(shared / "z.desktop", "[Desktop Entry]\nType=Application\nName=Z\nExec=z\n");

    auto entries = reader().all();
    EXPECT_EQ(idsOf(entries), (std::vector<std::string>{"a", "z"}));
    EXPECT_EQ(idsOf(reader().shownApplications()), (std::vector<std::string>{"a", "z"}));
}

TEST_F(DesktopEntriesReaderTest, ReadsTheKeysAWorkspaceNeedsWithTheNameOfTheLocale) {
    // The file holds the two characters \s in Path, which stand for a space. The action group at
    // the end repeats Name and Exec: if groups were not kept apart, its values would replace those
    // of the main group.
    write(shared / "org.gnome.TextEditor.desktop",
          "[Desktop Entry]\nType=Application\nName=Text Editor\nName[de]=Texteditor\n"
          "Name[de_CH]=Texteditor (CH)\nName[fr]=\u00c9diteur\nExec=gnome-text-editor %U\nTryExec=gnome-text-editor\n"
          "Path=/tmp/work\\sdir\nStartupWMClass=gnome-text-editor\nIcon=org.gnome.TextEditor\n"
          "[Desktop Action new-window]\nName=New Window\nExec=gnome-text-editor --new-window\n");
    struct Case {
        const char* locale;
        const char* name;
    };
    // The encoding and the modifier are dropped and the country is tried before the bare language.
    // de_DE.UTF-8 finds no Name[de_DE] and falls back to Name[de], while de_CH.UTF-8@euro finds
    // Name[de_CH]. it_IT matches nothing and gets the plain Name.
    for (const Case& c :
         {Case{"", "Text Editor"}, Case{"C", "Text Editor"}, Case{"de_DE.UTF-8", "Texteditor"},
          Case{"de_CH.UTF-8@euro", "Texteditor (CH)"}, Case{"fr", "\u00c9diteur"}, Case{"it_IT", "Text Editor"}}) {
        auto entry = reader(c.locale).entry("org.gnome.TextEditor");
        ASSERT_TRUE(entry) << c.locale;
        EXPECT_EQ(entry->name, c.name) << c.locale;
    }
    // The loop above asks without the .desktop suffix and this call with it; both forms find the
    // entry.
    auto entry = reader().entry("org.gnome.TextEditor.desktop");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->file, shared / "org.gnome.TextEditor.desktop");
    // The field code stays in exec as written; it is filled when commandLine() is called.
    EXPECT_EQ(entry->exec, "gnome-text-editor %U");
    EXPECT_EQ(entry->tryExec, "gnome-text-editor");
    EXPECT_EQ(entry->workingDirectory, "/tmp/work dir");
    EXPECT_EQ(entry->startupWMClass, "gnome-text-editor");
    EXPECT_EQ(entry->icon, "org.gnome.TextEditor");
    EXPECT_TRUE(entry->isApplication());
}

TEST_F(DesktopEntriesReaderTest, AnEarlierFolderWinsAndADeletedEntryHidesTheLaterOne) {
    write(shared / "firefox.desktop", "[Desktop Entry]\nType=Application\nName=Firefox\nExec=firefox\n");
    write(user / "firefox.desktop", "[Desktop Entry]\nType=Application\nName=My Firefox\nExec=firefox -P me\n");
    write(shared / "gone.desktop", "[Desktop Entry]\nType=Application\nName=Gone\nExec=gone\n");
    // Hidden=true in the earlier folder stands for a deletion, so the search must stop here
    // instead of going on to the shared file of the same id.
    write(user / "gone.desktop", "[Desktop Entry]\nType=Application\nName=Gone\nHidden=true\n");
    write(shared / "helper.desktop", "[Desktop Entry]\nType=Application\nName=Helper\nExec=helper\nNoDisplay=true\n");
    // The subfolder becomes part of the id, joined with a hyphen: kde/konsole.desktop is
    // kde-konsole.
    write(shared / "kde/konsole.desktop", "[Desktop Entry]\nType=Application\nName=Konsole\nExec=konsole\n");

    EXPECT_EQ(reader().entry("firefox")->name, "My Firefox");
    EXPECT_FALSE(reader().entry("gone"));
    // Not offered, but still an application that owns windows and starts.
    ASSERT_TRUE(reader().entry("helper"));
    EXPECT_TRUE(reader().entry("helper")->isApplication());
    EXPECT_EQ(reader().entry("kde-konsole")->name, "Konsole");
    // The order is that of the names, Konsole before My Firefox; sorted by id, firefox would come
    // first. gone and helper are left out for different reasons, one deleted and one marked
    // NoDisplay.
    EXPECT_EQ(idsOf(reader().shownApplications()), (std::vector<std::string>{"kde-konsole", "firefox"}));
}

// An entry's bytes are whatever its file holds; what it names is stored in settings files (JSON)
// and shown, so every text comes out as valid UTF-8, ill-formed bytes as U+FFFD.
TEST_F(DesktopEntriesReaderTest, TextsThatAreNotUtf8ComeOutAsValidUtf8) {
    // The values cover different kinds of ill-formed UTF-8: lead bytes cut short (e9, c3), bytes
    // that occur nowhere in UTF-8 (ff, fe, f5), an encoded surrogate (ed a0 80), an overlong form
    // (c0 af) and a lone continuation byte (80).
    write(shared / "bad\xff.desktop",
          "[Desktop Entry]\nType=Application\nName=Caf\xe9\nName[de]=K\xc3\nExec=/opt/\xff\xfe/run %U\n"
          "TryExec=t\xed\xa0\x80\nPath=/w\xc0\xaf\nStartupWMClass=Cls\xf5\nIcon=i\x80\n");
    auto entry = reader().entry("bad\ufffd");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->id, "bad\ufffd");
    // The id is repaired but the path keeps its raw byte, since a repaired path would name another
    // file.
    EXPECT_EQ(entry->file, shared / "bad\xff.desktop");
    EXPECT_EQ(entry->name, "Caf\ufffd");
    EXPECT_EQ(reader("de_DE.UTF-8").entry("bad\ufffd")->name, "K\ufffd");
    EXPECT_EQ(entry->exec, "/opt/\ufffd\ufffd/run %U");
    // One replacement per bad byte: the three bytes of the surrogate become three U+FFFD, not one.
    EXPECT_EQ(entry->tryExec, "t\ufffd\ufffd\ufffd");
    EXPECT_EQ(entry->workingDirectory, "/w\ufffd\ufffd");
    EXPECT_EQ(entry->startupWMClass, "Cls\ufffd");
    EXPECT_EQ(entry->icon, "i\ufffd");
    auto command = entry->commandLine();
    ASSERT_TRUE(command.ok());
    EXPECT_EQ(*command, (std::vector<std::string>{"/opt/\ufffd\ufffd/run"}));
}

TEST_F(DesktopEntriesReaderTest, AnEntryWhoseTryExecProgramIsMissingIsNotOffered) {
    std::filesystem::path bin = folder.path() / "bin";
    write(bin / "present", "#!/bin/sh\n");
    // Adds the execute bit to what the new file already has instead of replacing its permissions.
    std::filesystem::permissions(bin / "present", std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    write(shared / "here.desktop", "[Desktop Entry]\nType=Application\nName=Here\nExec=present\nTryExec=present\n");
    write(shared / "absolute.desktop",
          "[Desktop Entry]\nType=Application\nName=Absolute\nExec=x\nTryExec=" + (bin / "present").string() + "\n");
    write(shared / "missing.desktop", "[Desktop Entry]\nType=Application\nName=Missing\nExec=x\nTryExec=absent\n");

    // The program is in the second folder of the search path, so a relative first folder must not
    // end the search. The absolute TryExec is checked where it points, without the search path.
    EXPECT_EQ(idsOf(reader("", "relative:" + bin.string()).shownApplications()),
              (std::vector<std::string>{"absolute", "here"}));
    // Without a search path nothing is checked.
    EXPECT_EQ(reader().shownApplications().size(), 3u);
}

// "Add App…" offers what the desktop's own menus offer: entries meant for the session's desktops
// (OnlyShowIn, NotShowIn against XDG_CURRENT_DESKTOP) whose TryExec program can run.
TEST_F(DesktopEntriesReaderTest, OffersOnlyEntriesMeantForTheseDesktopsWhoseTryExecRuns) {
    const std::filesystem::path bin = folder.path() / "bin";
    const auto executable = std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec;
    write(bin / "runs", "#!/bin/sh\n");
    std::filesystem::permissions(bin / "runs", executable);
    write(bin / "plain", "not a program\n");
    std::filesystem::permissions(bin / "plain", std::filesystem::perms::owner_read);
    // A folder usually has execute bits too, so testing those bits alone would take it for a
    // program.
    std::filesystem::create_directories(bin / "folder");
    struct Case {
        std::string what;
        std::string keys;                  // the entry's keys besides Type, Name and Exec
        std::vector<std::string> desktops; // XDG_CURRENT_DESKTOP's names
        bool offered;
    };
    // With OnlyShowIn present, a session that no list names hides the entry; with NotShowIn alone
    // it shows it. The session's names are tried in order: for X-Cinnamon then GNOME, OnlyShowIn
    // matches first and the entry is offered, and with the two swapped NotShowIn matches first and
    // it is not. An empty OnlyShowIn still counts as present.
    const std::vector<Case> cases{
        {"no lists", "", {"GNOME"}, true},
        {"OnlyShowIn names the desktop", "OnlyShowIn=KDE;GNOME;\n", {"GNOME"}, true},
        {"OnlyShowIn names another desktop", "OnlyShowIn=KDE;\n", {"GNOME"}, false},
        {"OnlyShowIn and no desktop named", "OnlyShowIn=GNOME;\n", {}, false},
        {"OnlyShowIn names a later desktop of the list", "OnlyShowIn=GNOME\n", {"ubuntu", "GNOME"}, true},
        {"names are matched as written", "OnlyShowIn=gnome;\n", {"GNOME"}, false},
        {"NotShowIn names the desktop", "NotShowIn=XFCE;GNOME;\n", {"GNOME"}, false},
        {"NotShowIn names another desktop", "NotShowIn=KDE;\n", {"GNOME"}, true},
        {"NotShowIn and no desktop named", "NotShowIn=KDE;\n", {}, true},
        {"the first desktop either list names decides",
         "OnlyShowIn=X-Cinnamon;\nNotShowIn=GNOME;\n",
         {"X-Cinnamon", "GNOME"},
         true},
        {"the first desktop either list names decides, not shown",
         "OnlyShowIn=X-Cinnamon;\nNotShowIn=GNOME;\n",
         {"GNOME", "X-Cinnamon"},
         false},
        {"an empty OnlyShowIn", "OnlyShowIn=\n", {"GNOME"}, false},
        {"an escaped semicolon stays in the name", "OnlyShowIn=A\\;B;\n", {"A;B"}, true},
        {"TryExec found in the search path", "TryExec=runs\n", {}, true},
        {"TryExec an absolute executable", "TryExec=" + (bin / "runs").string() + "\n", {}, true},
        {"TryExec not executable", "TryExec=plain\n", {}, false},
        {"TryExec an absolute file that is not executable", "TryExec=" + (bin / "plain").string() + "\n", {}, false},
        {"TryExec a folder", "TryExec=folder\n", {}, false},
        {"TryExec missing", "TryExec=absent\n", {}, false},
        {"TryExec a relative path", "TryExec=bin/runs\n", {}, false},
    };
    for (const Case& c : cases) {
        // Leaves one entry per case, so the count below is 1 or 0. The programs are in bin,
        // outside this folder, and survive.
        std::filesystem::remove_all(shared);
        write(shared / "app.desktop", "[Desktop Entry]\nType=Application\nName=App\nExec=app\n" + c.keys);
        platform::DesktopEntries entries(files, {.folders = {shared},
                                                 .executableSearchPath = "/nowhere:" + bin.string(),
                                                 .currentDesktops = c.desktops});
        EXPECT_EQ(entries.shownApplications().size(), c.offered ? 1u : 0u) << c.what;
        // Still an entry the workspace knows and starts.
        EXPECT_TRUE(entries.entry("app")) << c.what;
    }
}

TEST(DesktopEntryCommandLine, FillsFieldCodesAndKeepsEachArgumentWhole) {
    platform::DesktopEntry entry;
    entry.id = "editor";
    entry.name = "My Editor";
    entry.file = "/apps/editor.desktop";
    entry.icon = "editor-icon";
    struct Case {
        const char* exec;
        std::vector<std::string> files;
        std::vector<std::string> expected;
    };
    // A code can give no argument, one or several. %F with two files gives two arguments, and
    // "/c;rm -rf ~" stays one because no shell splits it. %f takes just the first file, and %i
    // becomes --icon plus the icon. Inside double quotes %f stays literal, while \" and \$ lose
    // their backslash. Single quotes do not group, so 'echo $HOME' splits at its space.
    const std::vector<Case> cases{
        {"editor %U", {}, {"editor"}},
        {"editor %F", {"/a b", "/c;rm -rf ~"}, {"editor", "/a b", "/c;rm -rf ~"}},
        {"editor %f", {"/a", "/b"}, {"editor", "/a"}},
        {"editor --file=%f", {"/a"}, {"editor", "--file=/a"}},
        {"editor %i %c %k", {}, {"editor", "--icon", "editor-icon", "My Editor", "/apps/editor.desktop"}},
        {"\"/opt/my editor/bin\" \"quoted \\\"arg\\\" \\$HOME\" 100%%",
         {},
         {"/opt/my editor/bin", "quoted \"arg\" $HOME", "100%"}},
        {"editor \"%f\"", {"/a"}, {"editor", "%f"}},
        {"editor %d %D %n %N %v %m", {}, {"editor"}},
        {"sh -c 'echo $HOME'", {}, {"sh", "-c", "'echo", "$HOME'"}},
    };
    for (const Case& c : cases) {
        entry.exec = c.exec;
        auto line = entry.commandLine(c.files);
        ASSERT_TRUE(line.ok()) << c.exec << ": " << line.error().description;
        EXPECT_EQ(*line, c.expected) << c.exec;
    }
    // In order: no text, a quote left open, an unknown code, a percent sign with nothing after it,
    // and a line whose sole code expands to nothing and so leaves no program to start.
    for (const char* broken : {"", "editor \"unclosed", "editor %x", "editor 50%", "%U"}) {
        entry.exec = broken;
        EXPECT_FALSE(entry.commandLine({}).ok()) << broken;
    }
    // exec is optional; an entry without one fails in the same way as one with empty text.
    entry.exec.reset();
    EXPECT_FALSE(entry.commandLine({}).ok());
}

} // namespace corvane
