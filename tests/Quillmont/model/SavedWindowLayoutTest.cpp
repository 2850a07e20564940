/*
 * Checks how window layouts are written to the program's preferences as JSON data under one key,
 * and how they are read back. The fixture joins a simulated desktop, its standard defaults and a
 * log, so a test can put raw text under the key, load it and compare both the layouts and the
 * lines logged. Loading is expected to leave out bad entries one at a time and to say why. Other
 * tests cover the stored form, number limits and a save that cannot be encoded.
 */
#include "Quillmont/model/Log.h"
#include "Quillmont/model/SavedWindowLayout.h"
#include "Quillmont/model/SettingsTable.h"
#include "platform/Defaults.h"
#include "platform/sim/SimulatedDesktop.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <limits>

namespace corvane {

namespace {

// The JSON texts below repeat this id in full, so a change here has to be made there too. Taking
// the value straight from the optional needs the text to be a valid UUID.
const Uuid layoutID = *Uuid::fromString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

// One slot carries both optional numbers and the other carries neither, so a round trip covers
// both forms. The fractions are exact in binary, which lets frames be compared for equality.
SavedWindowLayout sample() {
    return SavedWindowLayout{
        .id = layoutID,
        .name = "Work",
        .slots =
            {{.bundleID = "com.apple.Safari",
              .title = "Start",
              .windowID = 4021,
              .displayID = 1,
              .frame = Rect(0.5, 0.25, 0.5, 0.75)},
             {.bundleID = "com.apple.Notes", .title = "", .windowID = {}, .displayID = {}, .frame = Rect(0, 0, 1, 1)}},
    };
}

// GoogleTest builds a new fixture for each test, so stored text and log lines do not carry over
// from one test to the next.
class SavedWindowLayoutTest : public testing::Test {
protected:
    // Puts bytes under the key without going through save, so that load can be given texts save
    // would not write.
    void storeText(std::string_view text) {
        defaults.set(settings::savedWindowLayouts.key, platform::PreferenceData(text.begin(), text.end()));
    }
    // Missing data and data of zero length both come back as an empty string.
    std::string storedText() {
        auto data = defaults.dataValue(settings::savedWindowLayouts.key);
        return data ? std::string(data->begin(), data->end()) : std::string();
    }

    std::vector<SavedWindowLayout> load() { return SavedWindowLayout::load(defaults, log); }
    // A log that cannot be read counts as having no lines, so lines can be counted before anything
    // was logged.
    std::vector<std::string> logLines() {
        auto text = desktop.files().read(log.url());
        std::vector<std::string> lines;
        std::string line;
        for (char c : text.ok() ? text.value() : std::string()) {
            // A line is added once its newline is reached, so an unfinished last line would not be
            // returned. The stamp cut off below is twelve characters and a space; substr would
            // throw on a line shorter than those 13.
            if (c != '\n') {
                line += c;
                continue;
            }
            // Each line starts with its "HH:mm:ss.SSS " stamp.
            lines.push_back(line.substr(13));
            line.clear();
        }
        return lines;
    }

    // The defaults and the log are both made from the desktop, and members are built in the order
    // they are declared, so the desktop has to come first.
    platform::sim::SimulatedDesktop desktop;
    platform::Defaults defaults = desktop.preferences().standard();
    Log log{desktop.files(), desktop.scheduler()};
};

} // namespace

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
    // Comparing parsed JSON makes spacing and member order irrelevant, and 0 equals 0.0. A null
    // written for a missing windowID would still fail, since the member itself must be absent.
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(load(), std::vector<SavedWindowLayout>{sample()});
}

TEST_F(SavedWindowLayoutTest, StoredDataThatIsNoListLoadsNothingAndSaysSo) {
    // An empty text, an object, an unfinished list and a layout outside a list. Text that is not
    // JSON and JSON of the wrong type must give the same message.
    const std::vector<std::string> texts = {"", "{}", "[", R"({"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"})"};
    for (const auto& text : texts) {
        storeText(text);
        EXPECT_TRUE(load().empty()) << text;
        EXPECT_EQ(logLines().back(), "savedWindowLayouts: stored data is not a list of layouts; no layouts loaded");
    }
    // This stores text instead of data, which has a message of its own.
    defaults.set(settings::savedWindowLayouts.key, "not data");
    EXPECT_TRUE(load().empty());
    EXPECT_EQ(logLines().back(), "savedWindowLayouts: stored value is not data; no layouts loaded");
    // Nothing stored is no fault.
    defaults.remove(settings::savedWindowLayouts.key);
    // The cases above have already logged lines, so just an unchanged count can show that this
    // load was silent.
    auto before = logLines().size();
    EXPECT_TRUE(load().empty());
    EXPECT_EQ(logLines().size(), before);
}

// One faulty layout and what must come of it. It is stored after a good one, so the messages call
// it layout 2.
struct DecodeCase {
    const char* name;
    const char* layouts;                // the members of the stored list besides the good first layout
    std::vector<std::size_t> slotsKept; // of each layout that loads, after the good one
    std::vector<std::string> log;
};

// A layout or slot that does not decode is left out alone; everything else loads.
TEST_F(SavedWindowLayoutTest, BadLayoutsAndSlotsAreLeftOutOneByOne) {
    const std::string good = R"({"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "name": "Good",
        "slots": [{"bundleID": "x", "title": "", "windowID": 7, "frame": [[0, 0], [1, 1]]}]})";
    // Left open on purpose: withSlot adds the slots and the closing brackets.
    const std::string slotsOf = R"({"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E50", "name": "B", "slots": [)";
    const std::string fine = R"({"bundleID": "y", "title": "t", "frame": [[0, 0], [0.5, 1]]})";
    // The fine slot comes first, so the bad one is slot 2 and the layout must survive with one
    // slot.
    auto withSlot = [&](std::string bad) { return slotsOf + fine + ", " + bad + "]}"; };
    const std::vector<DecodeCase> cases = {
        {"layout id not a UUID",
         R"({"id": "not a uuid", "name": "A", "slots": []})",
         {},
         {"skipped layout 2: \"id\" is not a UUID"}},
        {"layout without name",
         R"({"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "slots": []})",
         {},
         {"skipped layout 2: \"name\" is missing"}},
        {"layout whose slots are no list",
         R"({"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "name": "A", "slots": 3})",
         {},
         {"skipped layout 2: \"slots\" is not a list"}},
        {"layout that is no object", "7", {}, {"skipped layout 2: not an object"}},
    };
    // Each of these costs its slot but not the layout around it. 4294967296 is 2 to the power 32,
    // one more than 32 bits can hold; -1, 1.5 and "1" fail by sign, fraction and type, yet share
    // its message.
    const std::vector<std::pair<std::string, std::string>> badSlots = {
        {R"({"bundleID": "x", "title": ""})", "\"frame\" is missing"},
        {R"({"bundleID": 3, "title": "", "frame": [[0, 0], [1, 1]]})", "\"bundleID\" is not text"},
        {R"({"bundleID": "x", "title": "", "frame": [[0, 0], [1]]})", "\"frame\" is not [[x, y], [width, height]]"},
        {R"({"bundleID": "x", "title": "", "frame": [[0, 0], [1, "1"]]})", "\"frame\" holds a bad number"},
        {R"({"bundleID": "x", "title": "", "windowID": -1, "frame": [[0, 0], [1, 1]]})",
         "\"windowID\" is not a 32-bit unsigned number"},
        {R"({"bundleID": "x", "title": "", "windowID": 4294967296, "frame": [[0, 0], [1, 1]]})",
         "\"windowID\" is not a 32-bit unsigned number"},
        {R"({"bundleID": "x", "title": "", "displayID": 1.5, "frame": [[0, 0], [1, 1]]})",
         "\"displayID\" is not a 32-bit unsigned number"},
        {R"({"bundleID": "x", "title": "", "displayID": "1", "frame": [[0, 0], [1, 1]]})",
         "\"displayID\" is not a 32-bit unsigned number"},
        {"[]", "not an object"},
    };
    // The expected log is taken by value because the prefix is added to each of its lines below.
    auto check = [&](const std::string& name, const std::string& rest, std::vector<std::size_t> slotsKept,
                     std::vector<std::string> expectedLog) {
        storeText("[" + good + ", " + rest + "]");
        // The log grows from case to case, so the lines before this load are counted and later
        // skipped.
        auto before = logLines().size();
        auto layouts = load();
        // A failure leaves just this lambda, so the other cases still run, and the indexing below
        // stays within the list.
        ASSERT_EQ(layouts.size(), 1 + slotsKept.size()) << name;
        EXPECT_EQ(layouts[0].name, "Good") << name;
        for (std::size_t i = 0; i < slotsKept.size(); ++i) EXPECT_EQ(layouts[i + 1].slots.size(), slotsKept[i]) << name;
        auto lines = logLines();
        std::vector<std::string> written(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end());
        for (auto& line : expectedLog) line = "savedWindowLayouts: " + line;
        EXPECT_EQ(written, expectedLog) << name;
    };
    for (const auto& c : cases) check(c.name, c.layouts, c.slotsKept, c.log);
    for (const auto& [slot, reason] : badSlots) {
        check(slot, withSlot(slot), {1}, {"skipped slot 2 of layout 2 (B): " + reason});
    }
}

TEST_F(SavedWindowLayoutTest, NumbersAtTheEdgesOfTheirRange) {
    // 4294967295 is the largest 32-bit unsigned number, and 0 is a real displayID rather than a
    // missing one. 12.0 is accepted as the whole number 12, and null means the same as leaving the
    // member out.
    storeText(R"([{"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "name": "A", "slots": [
        {"bundleID": "x", "title": "", "windowID": 4294967295, "displayID": 0, "frame": [[0, 0], [1, 1]]},
        {"bundleID": "x", "title": "", "windowID": 12.0, "displayID": null, "frame": [[0, 0], [1, 1]]}]}])");
    auto layouts = load();
    ASSERT_EQ(layouts.size(), 1u);
    ASSERT_EQ(layouts[0].slots.size(), 2u);
    EXPECT_EQ(layouts[0].slots[0].windowID, 4294967295u);
    EXPECT_EQ(layouts[0].slots[0].displayID, 0u);
    EXPECT_EQ(layouts[0].slots[1].windowID, 12u);
    EXPECT_EQ(layouts[0].slots[1].displayID, std::nullopt);
}

// Saving after a bad entry was left out keeps every good layout.
TEST_F(SavedWindowLayoutTest, SavingAfterABadLayoutKeepsTheGoodOnes) {
    storeText(R"([{"id": "not a uuid", "name": "A", "slots": []},
                  {"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "name": "Work", "slots": []}])");
    auto layouts = load();
    ASSERT_EQ(layouts.size(), 1u);
    layouts.push_back(sample());
    // The sample has the same id as the layout just loaded, so it gets another to keep the two
    // apart.
    layouts.back().id = *Uuid::fromString("E621E1F8-C36C-495A-93FC-0C247A3E6E51");
    // What is saved is the list that load returned plus one, so a good layout wrongly dropped by
    // load would be missing after the reload.
    SavedWindowLayout::save(layouts, defaults);
    auto reloaded = load();
    ASSERT_EQ(reloaded.size(), 2u);
    EXPECT_EQ(reloaded[0].name, "Work");
    EXPECT_EQ(reloaded[1], layouts[1]);
}

TEST_F(SavedWindowLayoutTest, ALayoutThatCannotBeEncodedStoresNothing) {
    // Something good is stored first, so that a failing save has something it could damage.
    SavedWindowLayout::save({sample()}, defaults);
    auto before = storedText();
    auto broken = sample();
    // JSON has no way to write NaN, so this layout cannot be encoded.
    broken.slots[0].frame.size.width = std::numeric_limits<double>::quiet_NaN();
    SavedWindowLayout::save({broken}, defaults);
    EXPECT_EQ(storedText(), before);

    // Titles read from other applications may carry invalid UTF-8; they are still stored.
    auto odd = sample();
    // The last byte opens a two-byte UTF-8 character that is never completed, which a strict JSON
    // writer refuses. Just the number of layouts is checked afterwards, as the title need not come
    // back byte for byte.
    odd.slots[0].title = "Caf\xC3";
    SavedWindowLayout::save({odd}, defaults);
    ASSERT_EQ(load().size(), 1u);
}

} // namespace corvane
