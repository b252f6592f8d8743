/*
 * Checks how a draw between 0 and 1 and a list of installed aircraft names become an index into
 * that list. Every case runs through one body, which expects either -1 or a name at the returned
 * index, so a case states the aircraft and not its position.
 */
#include "screens/opponent_aircraft.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::vector<std::string> kAll{"Camel", "Cap232", "Cessna", "EuroFighter", "Extra330", "F-16",
                                    "Fokker", "Me109", "SpitfireVIII", "Wildcat", "Zlin"};

struct PickCase {
    const char* name;
    std::vector<std::string> installed;
    double r;
    const char* expected;  // nullptr: no aircraft at all
};

void PrintTo(const PickCase& c, std::ostream* out) { *out << c.name; }

class OpponentAircraftTest : public ::testing::TestWithParam<PickCase> {};

TEST_P(OpponentAircraftTest, TheDrawPicksTheTypeWhoseShareHoldsIt) {
    const PickCase& c = GetParam();
    const int index = screens::pickOpponentAircraft(c.installed, c.r);
    if (c.expected == nullptr) {
        EXPECT_EQ(index, -1);
        return;
    }
    // Both bounds end the test when they fail, because the lookup below would otherwise index
    // outside the vector.
    ASSERT_GE(index, 0);
    ASSERT_LT(static_cast<std::size_t>(index), c.installed.size());
    EXPECT_EQ(c.installed[static_cast<std::size_t>(index)], c.expected);
}

// 0.1 and 0.2 both give Camel, so the upper edge of a share still belongs to it. 0.97 gives
// SpitfireVIII from kAll, but Camel when that type is not installed.
INSTANTIATE_TEST_SUITE_P(
    Draws, OpponentAircraftTest,
    ::testing::Values(PickCase{"camel_at_0_1", kAll, 0.1, "Camel"},
                      PickCase{"camel_owns_the_end_of_its_share", kAll, 0.2, "Camel"},
                      PickCase{"fokker_at_0_6", kAll, 0.6, "Fokker"},
                      PickCase{"spitfire_at_0_97", kAll, 0.97, "SpitfireVIII"},
                      PickCase{"wildcat_at_1", kAll, 1.0, "Wildcat"},
                      PickCase{"missing_type_gives_camel", {"Camel", "Fokker", "Me109"}, 0.97, "Camel"},
                      PickCase{"case_does_not_matter", {"cessna", "FOKKER"}, 0.6, "FOKKER"},
                      PickCase{"without_camel_the_first", {"Zlin", "Yak"}, 0.97, "Zlin"},
                      PickCase{"no_aircraft", {}, 0.5, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
