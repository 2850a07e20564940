/*
 * Checks reading, writing and making UUIDs. fromString gives an empty result for anything but the
 * 8-4-4-4-12 form, and version4 turns 16 given bytes into a UUID, so fixed bytes make its output
 * predictable.
 */
#include "ZadizezIved/Uuid.h"

#include <gtest/gtest.h>

namespace corvane {

TEST(Uuid, ReadsAnyCaseAndWritesUpperCase) {
    auto lower = Uuid::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    auto upper = Uuid::fromString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    ASSERT_TRUE(lower);
    EXPECT_EQ(lower, upper);
    EXPECT_EQ(lower->uuidString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_EQ(lower->bytes()[0], 0xE6);
    EXPECT_EQ(lower->bytes()[15], 0x5F);
    EXPECT_EQ(Uuid().uuidString(), "00000000-0000-0000-0000-000000000000");
}

TEST(Uuid, RejectsTextsThatAreNotTheStandardForm) {
    // The last text has the right length of 36 and four dashes, but one dash stands a place too
    // early.
    for (const char* text : {"", "E621E1F8C36C495A93FC0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5",
                             "E621E1F8-C36C-495A-93FC-0C247A3E6E5FF", "{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}",
                             "E621E1F8-C36C-495A-93FC_0C247A3E6E5F", "G621E1F8-C36C-495A-93FC-0C247A3E6E5F",
                             "E621E1F8-C36C-495A-93F-C0C247A3E6E5F"}) {
        EXPECT_FALSE(Uuid::fromString(text)) << text;
    }
}

TEST(Uuid, Version4SetsVersionAndVariantBits) {
    Uuid::Bytes random;
    // All ones and all zeros show which bits are forced: byte 6 becomes 4F or 40, byte 8 becomes
    // BF or 80, and the other bytes pass through.
    random.fill(0xFF);
    Uuid uuid = Uuid::version4(random);
    EXPECT_EQ(uuid.uuidString(), "FFFFFFFF-FFFF-4FFF-BFFF-FFFFFFFFFFFF");
    random.fill(0x00);
    EXPECT_EQ(Uuid::version4(random).uuidString(), "00000000-0000-4000-8000-000000000000");
}

} // namespace corvane
