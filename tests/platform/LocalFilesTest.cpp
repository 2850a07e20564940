/*
 * Checks file operations against a real temporary folder: whole-file replacement, appending,
 * listing, links, permissions, size limits and streamed reading. Most tests prepare files through
 * LocalFiles or the standard library, run one operation and then look at the folder itself, so
 * that leftovers and changed modes show as well as wrong content. Saving goes through a temporary
 * file beside the target, and several tests are about whose temporaries may be removed and what
 * happens when two processes save at once. The last test uses the simulated files, whose failures
 * are injected by operation and path.
 */
#include "platform/LocalFiles.h"
#include "platform/sim/SimulatedFiles.h"
#include "platform/sim/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <set>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace corvane {

namespace fs = std::filesystem;

class LocalFilesTest : public testing::Test {
protected:
    // Declared before the files object, which takes its path, and so also destroyed after it.
    platform::sim::TemporaryFolder home;
    platform::LocalFiles files{home.path()};
};

TEST_F(LocalFilesTest, AtomicWriteReplacesTheWholeFileAndLeavesNoTemporaryFile) {
    fs::path file = home.path() / "config.json";
    ASSERT_TRUE(files.writeAtomically(file, "{ \"old\": 1 }\n").ok());
    ::chmod(file.c_str(), 0600);
    ASSERT_TRUE(files.writeAtomically(file, "{}").ok());
    auto read = files.read(file);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(*read, "{}");

    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u); // the replaced file's permissions are kept
    // A default-constructed iterator marks the end, so the distance is the number of entries: only
    // config.json, with no temporary file left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(home.path()), fs::directory_iterator()), 1);
}

TEST_F(LocalFilesTest, ErrorsNameTheFile) {
    auto missing = files.read(home.path() / "config.json");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().description,
              "The file \u201cconfig.json\u201d couldn\u2019t be opened because there is no such file.");

    // The description names the missing folder, not the file that was to be written.
    auto noFolder = files.writeAtomically(home.path() / "Quillmont" / "config.json", "{}");
    ASSERT_FALSE(noFolder.ok());
    EXPECT_EQ(noFolder.error().description, "The folder \u201cQuillmont\u201d doesn\u2019t exist.");

    auto folder = files.read(home.path());
    ASSERT_FALSE(folder.ok());
    EXPECT_NE(folder.error().description.find("because it is a folder"), std::string::npos);
}

TEST_F(LocalFilesTest, CreatesIntermediateFolders) {
    fs::path folder = home.path() / "Library" / "Application Support" / "Quillmont";
    ASSERT_TRUE(files.createDirectories(folder).ok());
    EXPECT_TRUE(files.isDirectory(folder));
    EXPECT_TRUE(files.createDirectories(folder).ok()); // already there

    // A plain file in the way is an error both as the folder itself and as a parent of it, unlike
    // the existing folder above.
    ASSERT_TRUE(files.writeAtomically(home.path() / "plain", "x").ok());
    EXPECT_FALSE(files.createDirectories(home.path() / "plain").ok());
    EXPECT_FALSE(files.createDirectories(home.path() / "plain" / "below").ok());
}

TEST_F(LocalFilesTest, AppendCreatesThenAppends) {
    fs::path log = home.path() / "Corvane-Lentora.log";
    ASSERT_TRUE(files.append(log, "12:00:00.000 one\n").ok());
    ASSERT_TRUE(files.append(log, "12:00:00.001 two\n").ok());
    EXPECT_EQ(*files.read(log), "12:00:00.000 one\n12:00:00.001 two\n");
}

TEST_F(LocalFilesTest, RenameCopyAndRemove) {
    fs::path a = home.path() / "a";
    fs::path b = home.path() / "b";
    fs::path c = home.path() / "c";
    ASSERT_TRUE(files.writeAtomically(a, "content").ok());
    ASSERT_TRUE(files.copy(a, b).ok());
    ASSERT_TRUE(files.rename(a, c).ok());
    EXPECT_FALSE(files.exists(a));
    EXPECT_EQ(*files.read(b), "content");
    EXPECT_EQ(*files.read(c), "content");
    ASSERT_TRUE(files.remove(b).ok());
    EXPECT_FALSE(files.exists(b));
    // By now b has been removed and a renamed away, so each of these three calls lacks its source
    // and has to report that.
    EXPECT_FALSE(files.remove(b).ok());
    EXPECT_FALSE(files.rename(a, b).ok());
    EXPECT_FALSE(files.copy(a, b).ok());
}

TEST_F(LocalFilesTest, EntriesListAFoldersFilesAndFoldersWithoutEnteringThem) {
    fs::path folder = home.path() / "Chromium";
    ASSERT_TRUE(files.createDirectories(folder / "icons").ok());
    ASSERT_TRUE(files.writeAtomically(folder / "manifest.json", "{}").ok());
    ASSERT_TRUE(files.writeAtomically(folder / ".hidden", "x").ok());
    ASSERT_TRUE(files.writeAtomically(folder / "icons" / "16.png", "x").ok());
    auto listed = files.entries(folder);
    ASSERT_TRUE(listed.ok());
    // Compared as sets, so the order of the listing does not matter. The hidden file is listed,
    // and icons appears without the 16.png inside it.
    EXPECT_EQ(std::set<fs::path>(listed->begin(), listed->end()),
              (std::set<fs::path>{folder / "manifest.json", folder / ".hidden", folder / "icons"}));
    auto missing = files.entries(home.path() / "Firefox");
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().description.find("\u201cFirefox\u201d couldn\u2019t be read"), std::string::npos);
}

TEST_F(LocalFilesTest, WritingThroughASymbolicLinkUpdatesItsTargetAndKeepsTheLink) {
    fs::path dotfiles = home.path() / "dotfiles";
    fs::create_directories(dotfiles);
    fs::path target = dotfiles / "config.json";
    ASSERT_TRUE(files.writeAtomically(target, "old").ok());
    fs::path link = home.path() / "config.json";
    fs::create_symlink("dotfiles/config.json", link);   // relative, as users make them
    fs::path second = home.path() / "second-link.json"; // a link to the link
    fs::create_symlink(link, second);

    // The path leads from second-link.json to config.json and on to dotfiles/config.json. The
    // relative step counts from the folder that holds the link, not from the working directory.
    // Replacing has to happen at the final target, because a rename onto a link's own path would
    // put a plain file in the link's place.
    ASSERT_TRUE(files.writeAtomically(second, "new").ok());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::is_symlink(second));
    EXPECT_EQ(*files.read(target), "new");

    // A dangling link gets its target made.
    fs::create_symlink("dotfiles/later.json", home.path() / "later.json");
    ASSERT_TRUE(files.writeAtomically(home.path() / "later.json", "made").ok());
    EXPECT_EQ(*files.read(dotfiles / "later.json"), "made");

    // Two links that point at each other have no target. The write has to give up with an error
    // instead of following them for ever.
    fs::create_symlink("loop-b", home.path() / "loop-a");
    fs::create_symlink("loop-a", home.path() / "loop-b");
    EXPECT_FALSE(files.writeAtomically(home.path() / "loop-a", "x").ok());
}

mode_t modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    // The mask drops the file type from st_mode and keeps the permission bits along with
    // set-user-ID, set-group-ID and sticky.
    return info.st_mode & 07777;
}

// The configuration can hold shell commands and the settings and the log name windows: what the
// program creates only its user may read, whatever the umask lets others see; what the user set
// up (an existing folder, a file's mode) stays as it is.
TEST_F(LocalFilesTest, WhatItCreatesOnlyItsUserMayRead) {
    for (mode_t mask : {022, 002, 077}) {
        // to_string writes the mask in decimal, so 022 shows up as 18 here and in the folder's
        // name, and 077 as 63.
        SCOPED_TRACE("umask " + std::to_string(mask));
        fs::path root = home.path() / ("umask-" + std::to_string(mask));
        fs::create_directories(root / "existing");
        ::chmod((root / "existing").c_str(), 0755);
        // The umask belongs to the whole process, so it is put back before anything is asserted:
        // an ASSERT returns from the test at once and would leave the changed mask to the tests
        // that follow. That is why the results are gathered in one boolean first.
        const mode_t previous = ::umask(mask);
        const bool made = files.createDirectories(root / "existing" / ".config" / "Corvane").ok() &&
                          files.writeAtomically(root / "existing" / ".config" / "Corvane" / "settings.json", "{}") &&
                          files.append(root / "existing" / ".config" / "app.log", "line\n") &&
                          files.copy(root / "existing" / ".config" / "app.log", root / "existing" / "copy.log");
        ::umask(previous);
        ASSERT_TRUE(made);
        EXPECT_EQ(modeOf(root / "existing"), 0755u);
        // Both missing levels are private, not just the last one, while the folder that was there
        // before keeps 0755.
        EXPECT_EQ(modeOf(root / "existing" / ".config"), 0700u);
        EXPECT_EQ(modeOf(root / "existing" / ".config" / "Corvane"), 0700u);
        // A file created with the usual 0666 would come out as 0644 under umask 022 and 0664 under
        // 002, so 0600 under all three masks shows that the mode does not depend on the mask.
        EXPECT_EQ(modeOf(root / "existing" / ".config" / "Corvane" / "settings.json"), 0600u);
        EXPECT_EQ(modeOf(root / "existing" / ".config" / "app.log"), 0600u);
        EXPECT_EQ(modeOf(root / "existing" / "copy.log"), 0600u);
    }

    // A file the user opened up keeps its mode when it is replaced or appended to.
    fs::path shared = home.path() / "shared.json";
    ASSERT_TRUE(files.writeAtomically(shared, "{}").ok());
    ::chmod(shared.c_str(), 0644);
    const mode_t previous = ::umask(022);
    const bool written = files.writeAtomically(shared, "{\"a\": 1}") && files.append(shared, "\n");
    ::umask(previous);
    ASSERT_TRUE(written);
    // Replacing puts a new file in place of the old one, so the old mode has to be carried over;
    // otherwise the file would end up with the 0600 of newly created ones.
    EXPECT_EQ(modeOf(shared), 0644u);
}

TEST_F(LocalFilesTest, AFolderThatCannotBeMadeIsNamed) {
    ASSERT_TRUE(files.writeAtomically(home.path() / "plain", "x").ok());
    // The obstacle is the file "plain", two levels up, but the description names the folder that
    // was asked for.
    auto made = files.createDirectories(home.path() / "plain" / "below" / "deeper");
    ASSERT_FALSE(made.ok());
    EXPECT_EQ(made.error().description, "The folder \u201cdeeper\u201d couldn\u2019t be created (Not a directory).");
    // A path that ends in a slash has an empty last component, which must not count as a folder to
    // make.
    EXPECT_TRUE(files.createDirectories(home.path() / "trailing" / "slash" / "").ok());
    EXPECT_TRUE(files.isDirectory(home.path() / "trailing" / "slash"));
}

// The process id of a process that has ended.
pid_t endedProcess() {
    pid_t pid = 0;
    // The argument list needs pointers to writable characters, so the name is an array and not a
    // string literal.
    char program[] = "/bin/true";
    char* arguments[] = {program, nullptr};
    EXPECT_EQ(::posix_spawn(&pid, program, nullptr, nullptr, arguments, environ), 0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The child has been collected, so its identifier no longer names a process. Without the wait
    // it would remain as a zombie and still be found under that number.
    return pid;
}

TEST_F(LocalFilesTest, ASaveRemovesOnlyTemporariesWhoseWriterIsGone) {
    fs::path config = home.path() / "config.json";
    // Writes a leftover and sets its modification time back by the given age, so that no test has
    // to wait for a file to grow old.
    auto make = [&](const std::string& name, std::chrono::seconds age = std::chrono::seconds(0)) {
        std::ofstream(home.path() / name) << "half a save";
        fs::last_write_time(home.path() / name, fs::file_time_type::clock::now() - age);
    };
    // The parent is a process that surely runs during the test and is not the one saving.
    const std::string live = std::to_string(::getppid());
    const std::string ended = std::to_string(endedProcess());
    // Left by a killed save: its writer has ended, or it is older than a minute.
    make(".config.json.saving-" + ended + "-Ab12Cd");
    make(".config.json.saving-" + live + "-Ab12Cd", std::chrono::seconds(90));
    make(".config.json.saving-zzzzzz", std::chrono::seconds(90));
    // Saves in progress: another running process's, and one whose writer the name does not tell.
    const std::set<std::string> inProgress{".config.json.saving-" + live + "-Xy34Zw", ".config.json.saving-Qq12Rr"};
    // At 30 seconds these are under the one-minute limit. One names a living writer and the other
    // names none, so neither gives a reason to remove it.
    for (const auto& name : inProgress) make(name, std::chrono::seconds(30));
    // The user's own files, and another file's temporary.
    const std::set<std::string> others{".other.json.saving-Ab12Cd", ".config.json.backup", ".config.json.Ab12Cd",
                                       ".config.json.saving-Ab1", ".config.json.saving-x1-Ab12Cd"};
    // These are 90 seconds old, past the limit, so only their names can protect them. "Ab1" has
    // three characters where the removed temporaries end in six, and "x1" is not a process
    // identifier.
    for (const auto& name : others) make(name, std::chrono::seconds(90));
    ASSERT_TRUE(files.writeAtomically(config, "{}").ok());

    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(home.path())) names.insert(entry.path().filename().string());
    auto expected = others;
    expected.insert(inProgress.begin(), inProgress.end());
    expected.insert("config.json");
    EXPECT_EQ(names, expected);
}

TEST_F(LocalFilesTest, TwoProcessesSavingOneFileAtOnceBothSucceed) {
    fs::path config = home.path() / "config.json";
    constexpr int saves = 100;
    auto saveMany = [&](const std::string& text) {
        int failed = 0;
        // Counts the failures instead of stopping at the first, so the two processes keep saving
        // over each other for the whole run.
        for (int i = 0; i < saves; ++i) failed += files.writeAtomically(config, text).ok() ? 0 : 1;
        return failed;
    };
    pid_t other = ::fork();
    ASSERT_GE(other, 0);
    // The child leaves through _exit, which runs no destructors or exit handlers; otherwise it
    // would carry on with the test and clean up the folder that the parent still uses. An exit
    // status keeps only eight bits, so 256 failures would read as 0. With 100 saves the count
    // fits, and the cap guards against a larger number.
    if (other == 0) ::_exit(std::min(saveMany("{\"from\": \"the other\"}"), 255));
    int failedHere = saveMany("{\"from\": \"this one\"}");
    int status = 0;
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "saves that failed in the other process";
    EXPECT_EQ(failedHere, 0);
    auto read = files.read(config);
    ASSERT_TRUE(read.ok());
    // Either writer may come last, but the content has to be one text as a whole, never a mix or a
    // part.
    EXPECT_TRUE(*read == "{\"from\": \"the other\"}" || *read == "{\"from\": \"this one\"}") << *read;
    EXPECT_EQ(std::distance(fs::directory_iterator(home.path()), fs::directory_iterator()), 1);
}

TEST_F(LocalFilesTest, ReadsAndWritesRefuseWhatIsNotARegularFile) {
    fs::path fifo = home.path() / "config.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Would block for ever if it opened the pipe for reading.
    auto read = files.read(fifo);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().description,
              "The file \u201cconfig.json\u201d couldn\u2019t be opened because it isn\u2019t a regular file.");
    // A rename would succeed over a pipe and replace it with a plain file, so the write has to
    // look at the kind of the target first.
    auto written = files.writeAtomically(fifo, "{}");
    ASSERT_FALSE(written.ok());
    EXPECT_TRUE(fs::is_fifo(fifo));

    // This device never reaches an end, so reading until the end of the file would not return.
    auto device = files.read("/dev/zero");
    ASSERT_FALSE(device.ok());
    EXPECT_NE(device.error().description.find("isn\u2019t a regular file"), std::string::npos);

    fs::create_directories(home.path() / "folder");
    EXPECT_FALSE(files.writeAtomically(home.path() / "folder", "{}").ok());
    EXPECT_TRUE(fs::is_directory(home.path() / "folder"));
}

TEST_F(LocalFilesTest, ReadsRefuseFilesAbove64MiB) {
    fs::path huge = home.path() / "huge.json";
    { std::ofstream(huge).put('x'); }
    // Sparse: takes no room on the disk.
    fs::resize_file(huge, platform::Files::maximumReadSize + 1);
    auto read = files.read(huge);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().description,
              "The file \u201chuge.json\u201d couldn\u2019t be opened because it is larger than 64 MiB.");

    // The limit itself is still allowed: 67108864 bytes are read, and one more is refused.
    fs::resize_file(huge, platform::Files::maximumReadSize);
    auto limit = files.read(huge);
    ASSERT_TRUE(limit.ok());
    EXPECT_EQ(limit->size(), platform::Files::maximumReadSize);
}

TEST_F(LocalFilesTest, StreamsReadARegularFileInPiecesAndAgainFromTheStart) {
    fs::path recording = home.path() / "session.jsonl";
    ASSERT_TRUE(files.writeAtomically(recording, "line one\nline two\n").ok());
    auto reader = files.openForReading(recording);
    ASSERT_TRUE(reader.ok()) << reader.error().description;
    // Reads to the end in pieces of at most five bytes. The 18 bytes of the recording need at
    // least four reads with data and then one that returns 0. An error also ends the loop, and
    // shows as text that is too short.
    auto readAll = [&] {
        std::string text;
        char piece[5];
        for (;;) {
            auto got = (*reader)->read(piece, sizeof piece);
            if (!got.ok() || *got == 0) return text;
            text.append(piece, *got);
        }
    };
    EXPECT_EQ(readAll(), "line one\nline two\n");
    // The reader stands at the end of the file here, so without the rewind the second pass would
    // give an empty text.
    ASSERT_TRUE((*reader)->rewind().ok());
    EXPECT_EQ(readAll(), "line one\nline two\n");
}

TEST_F(LocalFilesTest, StreamsRefuseWhatIsNotARegularFileWithoutWaiting) {
    const fs::path fifo = home.path() / "fifo.jsonl";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path zero = home.path() / "zero.jsonl";
    // The link is judged by what it leads to, while the expected description names the link and
    // not the device.
    fs::create_symlink("/dev/zero", zero);
    fs::create_directories(home.path() / "folder.jsonl");
    const fs::path huge = home.path() / "huge.jsonl";
    { std::ofstream(huge).put('x'); }
    // One byte over the stream limit, which is separate from the limit for whole reads. The file
    // is sparse, so it needs hardly any room.
    fs::resize_file(huge, platform::Files::maximumStreamSize + 1);
    struct Case {
        fs::path path;
        std::string error;
    };
    const Case cases[] = {
        {fifo, "The file \u201cfifo.jsonl\u201d couldn\u2019t be opened because it isn\u2019t a regular file."},
        {zero, "The file \u201czero.jsonl\u201d couldn\u2019t be opened because it isn\u2019t a regular file."},
        {home.path() / "folder.jsonl",
         "The file \u201cfolder.jsonl\u201d couldn\u2019t be opened because it is a folder."},
        {huge, "The file \u201chuge.jsonl\u201d couldn\u2019t be opened because it is larger than 4096 MiB."},
        {home.path() / "missing.jsonl",
         "The file \u201cmissing.jsonl\u201d couldn\u2019t be opened because there is no such file."},
    };
    for (const auto& c : cases) {
        // Opening a pipe for reading normally waits for a writer, and this one has none, so a
        // plain open would hang at the first case.
        auto opened = files.openForReading(c.path);
        ASSERT_FALSE(opened.ok()) << c.path;
        EXPECT_EQ(opened.error().description, c.error);
    }
}

TEST(SimulatedFiles, InjectedFailuresHitOnlyTheirOperationAndPath) {
    platform::sim::TemporaryFolder home;
    platform::sim::SimulatedFiles files(home.path());
    using Operation = platform::sim::SimulatedFiles::Operation;
    fs::path config = home.path() / "config.json";
    fs::path other = home.path() / "other.json";
    files.injectFailure(Operation::write, config, "The volume is read only.");

    auto refused = files.writeAtomically(config, "{}");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().description, "The volume is read only.");
    // The refused write must leave no file behind, as a real failed save would not.
    EXPECT_FALSE(files.exists(config));
    EXPECT_TRUE(files.writeAtomically(other, "{}").ok());
    EXPECT_TRUE(files.read(other).ok());

    // The injected failure stays in force until it is cleared; after that the same write goes
    // through.
    files.clearFailures();
    EXPECT_TRUE(files.writeAtomically(config, "{}").ok());
    EXPECT_EQ(files.homeDirectory(), home.path());
}

} // namespace corvane
