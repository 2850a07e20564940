#include "support/StoreFixture.h"

#include <filesystem>

#include <sys/stat.h>

namespace corvane {

namespace fs = std::filesystem;

// The configuration file where users put it: behind a symbolic link, or replaced by something
// that is no file at all.
class ConfigurationFilesTest : public StoreFixture {};

TEST_F(ConfigurationFilesTest, ASymlinkedConfigurationHasItsTargetUpdated) {
    auto store = launch();
    fs::path target = desktop.home() / "dotfiles" / "corvane.json";
    write(target, R"({"4-tap": {"keys": "cmd+space"}})");
    fs::create_directories(store->configURL().parent_path());
    fs::create_symlink(target, store->configURL());
    store->reload();
    ASSERT_FALSE(store->configError());

    store->set(Action{.keys = "cmd+t"}, "3-tap");
    EXPECT_FALSE(store->configError());
    EXPECT_TRUE(fs::is_symlink(store->configURL()));
    EXPECT_NE(contents(target).find("cmd+t"), std::string::npos);
    EXPECT_NE(contents(target).find("cmd+space"), std::string::npos);
}

TEST_F(ConfigurationFilesTest, APipeAtTheConfigurationPathIsRefusedAndLeftAlone) {
    auto store = launch();
    fs::create_directories(store->configURL().parent_path());
    ASSERT_EQ(::mkfifo(store->configURL().c_str(), 0600), 0);
    store->reload(); // would wait for ever for a writer if it opened the pipe to read
    ASSERT_TRUE(store->configError());
    EXPECT_NE(store->configError()->find("isn\u2019t a regular file"), std::string::npos);
    store->set(Action{.keys = "cmd+t"}, "3-tap");
    EXPECT_TRUE(fs::is_fifo(store->configURL()));
}

} // namespace corvane
