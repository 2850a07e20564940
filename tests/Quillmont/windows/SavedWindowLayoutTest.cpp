/*
 * Checks how saved layouts travel to and from the preferences, where they are kept as JSON text
 * inside a data value. One path saves a sample, reads the raw text back and loads it again; the
 * other puts broken text straight under the key and expects loading to give an empty list. The
 * fixture's helpers bypass save and load, so each direction can be tested without relying on the
 * other.
 */
#include "Quillmont/windows/SavedWindowLayout.h"
#include "platform/Defaults.h"
#include "platform/sim/SimulatedDesktop.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <limits>

namespace corvane {

namespace {

const Uuid layoutID = *Uuid::fromString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

SavedWindowLayout sample() {
    return SavedWindowLayout{
        .id = layoutID,
        .name = "Work",
        .slots = {{.bundleID = "com.apple.Safari",
                   .title = "Start",
                   .windowID = 4021,
                   .displayID = 1,
                   .frame = Rect(0.5, 0.25, 0.5, 0.75)},
                  {.bundleID = "com.apple.Notes", .title = "", .windowID = {}, .displayID = {}, .frame = Rect(0, 0, 1, 1)}},
    };
}

class SavedWindowLayoutTest : public testing::Test {
protected:
    // Stores the bytes as a data value, the type `save` uses, so a failed load comes from the text
    // itself.
    void storeText(std::string_view text) {
        defaults.set(SavedWindowLayout::defaultsKey, platform::PreferenceData(text.begin(), text.end()));
    }
    // A missing value and empty data both read as an empty string here.
    std::string storedText() {
        auto data = defaults.dataValue(SavedWindowLayout::defaultsKey);
        return data ? std::string(data->begin(), data->end()) : std::string();
    }

    // Must be declared before `defaults`, whose initializer asks this desktop for its preferences.
    platform::sim::SimulatedDesktop desktop;
    platform::Defaults defaults = desktop.preferences().standard();
};

}  // namespace

TEST_F(SavedWindowLayoutTest, StoredFormIsAJsonListWithOptionalNumbersLeftOut) {
    SavedWindowLayout::save({sample()}, defaults);
    auto stored = nlohmann::json::parse(storedText());
    auto expected = nlohmann::json::parse(R"([{
        "id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "name": "Work",
        "slots": [
            {"bundleID": "com.apple.Safari", "title": "Start", "windowID": 4021, "displayID": 1,
             "frame": [[0.5, 0.25], [0.5, 0.75]]},
            {"bundleID": "com.apple.Notes", "title": "", "frame": [[0, 0], [1, 1]]}
        ]}])");
    // Comparing parsed values ignores key order, spacing and whether a whole number was written as
    // 1 or 1.0.
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(SavedWindowLayout::load(defaults), std::vector<SavedWindowLayout>{sample()});
}

TEST_F(SavedWindowLayoutTest, AnythingMalformedLoadsAsAnEmptyList) {
    const std::vector<std::string> texts = {
        "",
        "{}",
        R"([{"id": "not a uuid", "name": "A", "slots": []}])",
        R"([{"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "slots": []}])",
        // One good layout and one slot without its frame.
        R"([{"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "name": "A", "slots": []},
            {"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E50", "name": "B",
             "slots": [{"bundleID": "x", "title": ""}]}])",
        R"([{"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "name": "A",
             "slots": [{"bundleID": "x", "title": "", "windowID": -1, "frame": [[0, 0], [1, 1]]}]}])",
        R"([{"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "name": "A",
             "slots": [{"bundleID": "x", "title": "", "frame": [[0, 0], [1]]}]}])",
    };
    for (const auto& text : texts) {
        storeText(text);
        // The list loads as a whole or not at all: in the fourth text the good layout "A" is lost
        // along with the broken "B".
        EXPECT_TRUE(SavedWindowLayout::load(defaults).empty()) << text;
    }
    // A string value instead of data, so there are no bytes to parse.
    defaults.set(SavedWindowLayout::defaultsKey, "not data");
    EXPECT_TRUE(SavedWindowLayout::load(defaults).empty());
    defaults.remove(SavedWindowLayout::defaultsKey);
    EXPECT_TRUE(SavedWindowLayout::load(defaults).empty());
}

TEST_F(SavedWindowLayoutTest, ALayoutThatCannotBeEncodedStoresNothing) {
    SavedWindowLayout::save({sample()}, defaults);
    auto before = storedText();
    auto broken = sample();
    // JSON has no way to write a NaN, so the save has to leave the earlier list in place.
    broken.slots[0].frame.size.width = std::numeric_limits<double>::quiet_NaN();
    SavedWindowLayout::save({broken}, defaults);
    EXPECT_EQ(storedText(), before);

    // Titles read from other applications may carry invalid UTF-8; they are still stored.
    auto odd = sample();
    // The byte C3 opens a two-byte UTF-8 sequence whose second byte is missing. Only the number of
    // layouts is checked afterwards, not the title's exact bytes.
    odd.slots[0].title = "Caf\xC3";
    SavedWindowLayout::save({odd}, defaults);
    ASSERT_EQ(SavedWindowLayout::load(defaults).size(), 1u);
}

} // namespace corvane
