/*
 * Checks the model of the auto-scroll page: its options, starting and stopping, and the sheet that
 * helps install the browser extension. The folder button first copies the extension's files from
 * the resource folder to application support and then has the workspace open the copy, and a
 * failure in either stage ends up in companionSetupError(). The tests put real files in the
 * simulated home, inject failures into the file or workspace layer, and read from the recorded
 * effects which folders were opened.
 */
#include "Quillmont/settings/AutoScrollPage.h"

#include "support/SettingsFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace corvane;

namespace {

namespace fs = std::filesystem;

// The page with a resource folder that holds the Chromium extension but no Firefox one.
class AutoScrollPageTest : public SettingsFixture {
protected:
    // The members declared further down are initialised before this body runs, so source is
    // already set when the two files are written.
    AutoScrollPageTest() {
        write(source / "manifest.json", "{\"name\": \"Corvane Background Scroll\"}");
        write(source / "scroll.js", "// scrolls");
    }

    // Leaves out the desktop conventions, which gives the page its Mac wording. The Linux test
    // passes them as one more argument.
    std::unique_ptr<AutoScrollPage> makePage() {
        return std::make_unique<AutoScrollPage>(*store, desktop.accessibility(), desktop.workspace(),
                                                desktop.preferences(), desktop.files(), resourceFolder);
    }
    // Keeps the order and the repeats, so two presses of the button can be told from one, and an
    // empty list shows that no folder was opened.
    std::vector<fs::path> openedPaths() {
        std::vector<fs::path> paths;
        for (const auto& opened : desktop.effects().of<platform::sim::OpenedFileEffect>()) paths.push_back(opened.path);
        return paths;
    }

    // The next member is built from this one, so their order matters. The destination is not
    // handed to the page; it mirrors the path the page works out itself.
    fs::path resourceFolder = desktop.files().homeDirectory() / "Corvane.app" / "Resources";
    fs::path source = resourceFolder / "BrowserCompanion" / "Chromium";
    fs::path destination = desktop.files().folder(platform::Files::Folder::applicationSupport) / "Corvane" /
                           "BrowserCompanion" / "Chromium";
};

} // namespace

TEST_F(AutoScrollPageTest, StartingLocksTheOptionsUntilAutoScrollEnds) {
    auto page = makePage();
    EXPECT_FALSE(page->up());
    EXPECT_FALSE(page->fast());
    page->setUp(true);
    page->setFast(true);
    // The option is saved as soon as it is set, before any scrolling starts.
    EXPECT_EQ(desktop.preferences().value(platform::Preferences::standardDomain, "autoScrollUp"),
              platform::PreferenceValue(true));
    EXPECT_TRUE(page->optionsEditable());
    EXPECT_TRUE(page->canStart());
    page->start();
    EXPECT_TRUE(page->autoScrolling());
    EXPECT_FALSE(page->optionsEditable());
    page->stop();
    EXPECT_FALSE(page->autoScrolling());
    EXPECT_TRUE(page->optionsEditable());
    // Without Accessibility it cannot start.
    desktop.setTrusted(false);
    // The same page could start a moment ago, so the permission is checked at each call and not
    // remembered.
    EXPECT_FALSE(page->canStart());
}

TEST_F(AutoScrollPageTest, TheSheetShowsTheFamilysTextAndTheFolderButtonOnlyWhenItsFilesAreThere) {
    auto page = makePage();
    EXPECT_EQ(page->browserFamily(), "Chromium");
    EXPECT_EQ(page->extensionSource(), source);
    EXPECT_NE(page->instruction().find("Load unpacked"), std::string_view::npos);
    page->setBrowserFamily("Firefox");
    EXPECT_NE(page->instruction().find("about:debugging"), std::string_view::npos);
    // Firefox is a valid family, but its folder is missing from the resources, so the instructions
    // appear without a source to copy.
    EXPECT_EQ(page->extensionSource(), std::nullopt);
    page->setBrowserFamily("Safari");
    // "Safari requires" is 15 characters long, so this compares the beginning of the text.
    EXPECT_EQ(page->instruction().substr(0, 15), "Safari requires");
    EXPECT_EQ(page->extensionSource(), std::nullopt);
    // Only the three families are taken, so a family can never name another folder.
    page->setBrowserFamily("../../Library");
    // The refused value leaves the previous family in place instead of falling back to the first
    // one.
    EXPECT_EQ(page->browserFamily(), "Safari");
    // Without a resource folder there is no button either.
    resourceFolder.clear();
    // This page gets no resource folder at all, which is a different case from a folder that lacks
    // one family's files.
    AutoScrollPage bare(*store, desktop.accessibility(), desktop.workspace(), desktop.preferences(), desktop.files(),
                        std::nullopt);
    EXPECT_EQ(bare.extensionSource(), std::nullopt);
}

TEST_F(AutoScrollPageTest, TheFolderButtonCopiesTheFilesKeepsOthersAndOpensTheFolderEachTime) {
    auto page = makePage();
    // One file that is not part of the extension and one outdated copy: the first must survive the
    // copying, the second must be overwritten.
    write(destination / "notes.txt", "mine");
    write(destination / "scroll.js", "old");
    page->showExtensionFolder();
    EXPECT_EQ(page->companionSetupError(), std::nullopt);
    EXPECT_EQ(contents(destination / "manifest.json"), "{\"name\": \"Corvane Background Scroll\"}");
    EXPECT_EQ(contents(destination / "scroll.js"), "// scrolls");
    EXPECT_EQ(contents(destination / "notes.txt"), "mine");
    // Changes the source between two presses, which proves that the files are copied anew each
    // time and not just when they are missing.
    write(source / "scroll.js", "// scrolls faster");
    page->showExtensionFolder();
    EXPECT_EQ(contents(destination / "scroll.js"), "// scrolls faster");
    EXPECT_EQ(openedPaths(), (std::vector<fs::path>{destination, destination}));
}

TEST_F(AutoScrollPageTest, ExtensionFilesThatAreNotRegularFilesAreRefusedWithoutWaiting) {
    auto page = makePage();
    const fs::path pipe = source / "pipe.js";
    // Opening a pipe for reading waits until someone writes to it, so a plain copy would hang
    // here. The type has to be checked before the file is opened.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    page->showExtensionFolder();
    EXPECT_EQ(page->companionSetupError(),
              "Couldn\u2019t prepare the extension folder. The file \u201cpipe.js\u201d "
              "couldn\u2019t be opened because it isn\u2019t a regular file.");
    // With the pipe gone, the next error can be about the link alone.
    fs::remove(pipe);
    // Reading /dev/zero never reaches an end, so a copy that followed this link would not finish.
    // The type that counts is therefore not that of a plain file.
    fs::create_symlink("/dev/zero", source / "zero.js");
    page->showExtensionFolder();
    EXPECT_EQ(page->companionSetupError(),
              "Couldn\u2019t prepare the extension folder. The file \u201czero.js\u201d "
              "couldn\u2019t be opened because it isn\u2019t a regular file.");
    EXPECT_FALSE(fs::exists(destination / "zero.js"));
    EXPECT_TRUE(openedPaths().empty());
}

TEST_F(AutoScrollPageTest, AFailedPreparationIsShownUntilTheNextPressOfTheFolderButton) {
    auto page = makePage();
    // Fails the write of one file in the destination, so the error comes from the copying stage
    // and the folder must not be opened.
    desktop.files().injectFailure(platform::sim::SimulatedFiles::Operation::write, destination / "scroll.js",
                                  "The disk is full.");
    page->openCompanionSetup();
    page->showExtensionFolder();
    EXPECT_EQ(page->companionSetupError(), "Couldn\u2019t prepare the extension folder. The disk is full.");
    EXPECT_TRUE(openedPaths().empty());
    // Closing and reopening the sheet keeps it.
    page->done();
    page->openCompanionSetup();
    EXPECT_TRUE(page->companionSetupError().has_value());
    desktop.files().clearFailures();
    page->showExtensionFolder();
    // A press that succeeds clears the old error; closing the sheet did not.
    EXPECT_EQ(page->companionSetupError(), std::nullopt);

    // A folder that cannot be opened names where the files are.
    desktop.workspace().failOpening(destination, "No Finder.");
    page->showExtensionFolder();
    // The files were copied by now and just the opening failed, so the message tells the user
    // where to find them.
    EXPECT_EQ(page->companionSetupError(), "Couldn’t open Finder. The files are at " + destination.string() + ".");
    // A source that cannot be listed stops before anything opens.
    desktop.files().injectFailure(platform::sim::SimulatedFiles::Operation::entries, source, "No access.");
    page->showExtensionFolder();
    // Opening the destination is still set to fail, yet the listing error is the one shown,
    // because the copying stage comes first.
    EXPECT_EQ(page->companionSetupError(), "Couldn\u2019t prepare the extension folder. No access.");
}

TEST_F(AutoScrollPageTest, ALinuxHostNamesItsOwnBrowsersKeysAndPlaces) {
    auto linuxPage = std::make_unique<AutoScrollPage>(*store, desktop.accessibility(), desktop.workspace(),
                                                      desktop.preferences(), desktop.files(), resourceFolder,
                                                      DesktopConventions(platform::DesktopFamily::linuxDesktop));
    std::vector<std::string_view> families;
    for (const auto& family : linuxPage->families()) families.push_back(family.value);
    EXPECT_EQ(families, (std::vector<std::string_view>{"Chromium", "Firefox"})) << "no Safari on Linux";
    linuxPage->setBrowserFamily("Safari");
    // Safari is not offered with these conventions, so the request is ignored and the initial
    // family stays.
    EXPECT_EQ(linuxPage->browserFamily(), "Chromium");
    EXPECT_EQ(linuxPage->shortcutsNote(), "Companion shortcuts are Alt+Shift+J for down and Alt+Shift+K for up.");
    EXPECT_TRUE(linuxPage->sectionFooter().ends_with("Stop here or from Corvane\u2019s status icon."));
    EXPECT_EQ(linuxPage->showFolderTitle(), "Show Extension Folder");
    // The same failure as in the Mac test, here to show that the message speaks of the file
    // manager instead of Finder.
    desktop.workspace().failOpening(destination, "No file manager.");
    linuxPage->openCompanionSetup();
    linuxPage->showExtensionFolder();
    EXPECT_EQ(linuxPage->companionSetupError(),
              "Couldn\u2019t open the file manager. The files are at " + destination.string() + ".");

    // The simulated Mac keeps its own words.
    auto page = makePage();
    // Built over the same desktop as the Linux page, so the third family and the different wording
    // come from the conventions alone.
    EXPECT_EQ(page->families().size(), 3u);
    page->setBrowserFamily("Safari");
    EXPECT_EQ(page->browserFamily(), "Safari");
    EXPECT_EQ(page->shortcutsNote(),
              "Companion shortcuts are Option\u2013Shift\u2013J for down and Option\u2013Shift\u2013K for up.");
    EXPECT_TRUE(page->sectionFooter().ends_with("Stop here or from Corvane\u2019s menu bar icon."));
    EXPECT_EQ(page->showFolderTitle(), "Show Extension Folder in Finder");
}
