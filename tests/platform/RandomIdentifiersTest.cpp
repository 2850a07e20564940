/*
 * Checks the fixed bits and the distinctness of freshly made identifiers.
 */
#include "platform/RandomIdentifiers.h"

#include <gtest/gtest.h>

#include <set>

namespace corvane {

TEST(RandomIdentifiersTest, MakesDistinctVersionFourIdentifiers) {
    platform::RandomIdentifiers identifiers;
    std::set<Uuid> made;
    for (int i = 0; i < 64; ++i) {
        Uuid uuid = identifiers.newUuid();
        EXPECT_EQ(uuid.bytes()[6] >> 4, 4);
        // The variant is the top two bits, 10, so this byte runs from 0x80 to 0xBF.
        EXPECT_EQ(uuid.bytes()[8] >> 6, 2);
        made.insert(uuid);
    }
    EXPECT_EQ(made.size(), 64u);
}

} // namespace corvane
