#include "platform/LocalFiles.h"
#include "platform/sim/SimulatedFiles.h"
#include "platform/sim/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace corvane {

namespace fs = std::filesystem;

class LocalFilesTest : public testing::Test {
protected:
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
    EXPECT_EQ(std::distance(fs::directory_iterator(home.path()), fs::directory_iterator()), 1);
}

TEST_F(LocalFilesTest, ErrorsNameTheFile) {
    auto missing = files.read(home.path() / "config.json");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().description,
              "The file \u201cconfig.json\u201d couldn\u2019t be opened because there is no such file.");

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
    EXPECT_FALSE(files.remove(b).ok());
    EXPECT_FALSE(files.rename(a, b).ok());
    EXPECT_FALSE(files.copy(a, b).ok());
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
    EXPECT_FALSE(files.exists(config));
    EXPECT_TRUE(files.writeAtomically(other, "{}").ok());
    EXPECT_TRUE(files.read(other).ok());

    files.clearFailures();
    EXPECT_TRUE(files.writeAtomically(config, "{}").ok());
    EXPECT_EQ(files.homeDirectory(), home.path());
}

} // namespace corvane
