// A headless Skirmish as tools run it: both sides' miners carry gold from the mines to their walls,
// and every delivery is logged with the side and its gold after it.

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/Process.hpp"
#include "tests/support/TestSupport.hpp"

using testsupport::RunProcess;
using testsupport::VornhalBinary;

namespace {

struct Delivery {
    int amount = 0;
    int goldAfter = 0;
};

// "Gold delivered: 100 (enemy side, gold 210)" lines, by side, in log order.
std::map<std::string, std::vector<Delivery>> Deliveries(const std::string& output) {
    std::map<std::string, std::vector<Delivery>> bySide;
    static const std::regex line("Gold delivered: (-?[0-9]+) \\((friendly|enemy) side, gold (-?[0-9]+)\\)");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator();
         ++it)
        bySide[(*it)[2]].push_back({std::stoi((*it)[1]), std::stoi((*it)[3])});
    return bySide;
}

TEST(EconomyRunTest, BothSidesMinersCarryGoldHomeAgainAndAgain) {
    testsupport::TempDir data;
    auto r = RunProcess(VornhalBinary(),
                        {"--headless", "--scene", "Game", "--level", "Skirmish", "--seconds", "120", "--seed",
                         "1", "--data-dir", data.path().string()},
                        600);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto bySide = Deliveries(r.output);
    for (const char* side : {"friendly", "enemy"}) {
        SCOPED_TRACE(side);
        ASSERT_TRUE(bySide.count(side)) << r.output;
        const std::vector<Delivery>& deliveries = bySide.at(side);
        // Two starting miners a side, each trip a few seconds out and back over two minutes.
        EXPECT_GE(deliveries.size(), 4u);
        for (const Delivery& d : deliveries) {
            EXPECT_GT(d.amount, 0);
            EXPECT_LE(d.amount, 100) << "no more than a default bag";
            EXPECT_GE(d.goldAfter, d.amount) << "the side's gold rose by the delivery";
        }
    }
}

}  // namespace
