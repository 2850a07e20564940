/*
 * Drives the login item against a temporary home folder: registering writes a desktop entry that
 * starts the program, status tells whether that entry is in force, and unregistering deletes it.
 * Some tests write the entry by hand to play a user who switched it off. Others check how the
 * program path is quoted for the Exec line and let desktop-file-validate judge the whole entry.
 */
#include "platform/host/freedesktop/XdgAutostartLoginItem.h"

#include "platform/LocalFiles.h"
#include "platform/sim/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace corvane;
using platform::LoginItemStatus;
using platform::host::XdgAutostartLoginItem;

namespace {

class XdgAutostartLoginItemTest : public testing::Test {
protected:
    XdgAutostartLoginItemTest() {
        EXPECT_TRUE(files.createDirectories(home.path() / "bin"));
        // Registering fails for a program that does not exist, so the file must be there first.
        EXPECT_TRUE(files.writeAtomically(program, "#!/bin/sh\n"));
    }

    std::string entry() {
        auto text = files.read(item.entryPath());
        return text ? *text : "<missing>";
    }

    // Stands first because the members below take their paths from it, and so it is destroyed
    // last.
    platform::sim::TemporaryFolder home;
    platform::LocalFiles files{home.path()};
    std::filesystem::path program = home.path() / "bin" / "corvane";
    XdgAutostartLoginItem item{files, home.path() / ".config" / "autostart", program};
};

} // namespace

TEST_F(XdgAutostartLoginItemTest, RegisteringWritesAnAutostartEntryAndRemovingDeletesIt) {
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
    // Removing an entry that is not there counts as success.
    EXPECT_TRUE(item.unregisterItem());
    ASSERT_TRUE(item.registerItem());
    EXPECT_EQ(item.status(), LoginItemStatus::enabled);
    EXPECT_EQ(item.entryPath(), home.path() / ".config" / "autostart" / "corvane.desktop");
    EXPECT_NE(entry().find("[Desktop Entry]\nType=Application\n"), std::string::npos);
    EXPECT_NE(entry().find("\nExec=\"" + program.string() + "\"\n"), std::string::npos);
    ASSERT_TRUE(item.registerItem());
    ASSERT_TRUE(item.unregisterItem());
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
    EXPECT_FALSE(std::filesystem::exists(item.entryPath()));
}

TEST_F(XdgAutostartLoginItemTest, AnEntryTheUserSwitchedOffIsNotRegistered) {
    ASSERT_TRUE(files.createDirectories(item.entryPath().parent_path()));
    ASSERT_TRUE(files.writeAtomically(item.entryPath(), "[Desktop Entry]\nExec=corvane\nHidden=true\n"));
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
    ASSERT_TRUE(files.writeAtomically(item.entryPath(), "[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n"));
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
    // Registering replaces the switched-off entry, so the status turns to enabled.
    ASSERT_TRUE(item.registerItem());
    EXPECT_EQ(item.status(), LoginItemStatus::enabled);
}

TEST_F(XdgAutostartLoginItemTest, FailuresComeBackAsErrors) {
    XdgAutostartLoginItem missing{files, home.path() / "autostart", home.path() / "nowhere"};
    auto refused = missing.registerItem();
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().description.find("nowhere"), std::string::npos);
    // A folder in the entry's place is not replaced.
    ASSERT_TRUE(files.createDirectories(item.entryPath()));
    // The program exists here, so it is the folder that makes this fail.
    EXPECT_FALSE(item.registerItem());
}

TEST(XdgAutostartExec, TheProgramPathIsQuotedSoNoPartOfItIsReadAsSyntax) {
    struct Case {
        std::string path;
        std::string exec;
    };
    // Two layers of escaping add up: a quote, dollar sign, backtick or backslash gets a backslash
    // for the Exec quoting, and the entry's string escaping then doubles each backslash. So a
    // dollar sign ends up behind two backslashes, and one backslash becomes four. A percent sign
    // is doubled, or it would start a field code.
    const Case cases[] = {
        {"/opt/Corvane/bin/corvane", R"("/opt/Corvane/bin/corvane")"},
        {"/home/ada/My Apps/corvane", R"("/home/ada/My Apps/corvane")"},
        {"/tmp/a\"b$c`d", R"("/tmp/a\\"b\\$c\\`d")"},
        {"/tmp/back\\slash", R"("/tmp/back\\\\slash")"},
        {"/tmp/100%/corvane", R"("/tmp/100%%/corvane")"},
    };
    for (const auto& c : cases) {
        auto exec = XdgAutostartLoginItem::execArgument(c.path);
        ASSERT_TRUE(exec) << c.path;
        EXPECT_EQ(*exec, c.exec) << c.path;
    }
    EXPECT_FALSE(XdgAutostartLoginItem::execArgument("/tmp/line\nbreak"));
    // Desktop entries are UTF-8 text, which sessions check.
    EXPECT_TRUE(XdgAutostartLoginItem::execArgument("/opt/Caf\xC3\xA9/corvane"));
    EXPECT_TRUE(XdgAutostartLoginItem::execArgument("/opt/\xF0\x9F\x96\x90/corvane"));
    // In order: a lone Latin-1 byte, an overlong slash, a surrogate half (U+D800), a value past
    // U+10FFFF (U+110000) and a two-byte sequence cut short at the end.
    for (const char* broken :
         {"/opt/Caf\xE9/corvane", "/opt/\xC0\xAF", "/opt/\xED\xA0\x80", "/opt/\xF4\x90\x80\x80", "/opt/\xC3"}) {
        auto refused = XdgAutostartLoginItem::execArgument(broken);
        ASSERT_FALSE(refused) << broken;
        EXPECT_EQ(refused.error().description, "The program\u2019s path is not UTF-8 text and cannot start at login.");
    }
}

TEST_F(XdgAutostartLoginItemTest, DesktopsAcceptTheEntryWhateverThePathOfTheProgram) {
    // desktop-file-validate (Debian's desktop-file-utils, which scripts/deps installs) reads the
    // entry as the desktops do.
    if (std::system("command -v desktop-file-validate >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "desktop-file-validate is not installed";
    }
    ASSERT_TRUE(files.createDirectories(home.path() / "my programs"));
    for (const auto& path : {program, home.path() / "my programs" / "cor\"va$ne`%s\\"}) {
        SCOPED_TRACE(path.string());
        ASSERT_TRUE(files.writeAtomically(path, "#!/bin/sh\n"));
        XdgAutostartLoginItem odd{files, home.path() / "autostart", path};
        ASSERT_TRUE(odd.registerItem());
        // Single quotes keep the shell from expanding the path, which holds as long as the path
        // has no single quote itself.
        const std::string command = "desktop-file-validate '" + odd.entryPath().string() + "'";
        auto text = files.read(odd.entryPath());
        EXPECT_EQ(std::system(command.c_str()), 0) << (text ? *text : "<missing>");
    }
}
