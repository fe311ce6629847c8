#include "Game/Objects/ammo_counts.h"
#include "Game/Tables/type_data.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

Game::Firearm gun(int clipAmmo, int maxClips) {
    Game::Firearm firearm;
    firearm.clipAmmo = clipAmmo;
    firearm.maxClips = maxClips;
    return firearm;
}

TEST(AmmoCounts, SetTotalSplitsOneClipFromTheReserve) {
    struct Case {
        int total, loaded, reserve;
    };
    const Case cases[] = {{50, 8, 24}, {-5, 0, 0}, {5, 5, 0}, {32, 8, 24}, {8, 8, 0}};
    const Game::Firearm firearm = gun(8, 4);
    for (const Case& c : cases) {
        Game::AmmoCounts ammo;
        ammo.addReserve(firearm, "glock", 3); // replaced by setTotal
        EXPECT_EQ(ammo.setTotal(firearm, "glock", c.total), c.loaded) << c.total;
        EXPECT_EQ(ammo.loaded("glock"), c.loaded) << c.total;
        EXPECT_EQ(ammo.reserve("glock"), c.reserve) << c.total;
    }
}

TEST(AmmoCounts, AddReserveCapsAndCreatesTheEntry) {
    Game::AmmoCounts ammo;
    EXPECT_FALSE(ammo.addReserve(gun(8, 1), "one", 10)); // cap 0
    EXPECT_TRUE(ammo.entries().empty());

    EXPECT_TRUE(ammo.addReserve(gun(8, 4), "new", 30)); // no entry: {0, capped}
    EXPECT_EQ(ammo.loaded("new"), 0);
    EXPECT_EQ(ammo.reserve("new"), 24);
    EXPECT_FALSE(ammo.addReserve(gun(8, 4), "new", 1)); // full
    EXPECT_TRUE(ammo.reserveFull(gun(8, 4), "new"));

    EXPECT_TRUE(ammo.addReserve(gun(8, 4), "zero", 0));  // true even for nothing added
    EXPECT_TRUE(ammo.addReserve(gun(8, 4), "zero", -7)); // negative rounds add nothing
    EXPECT_EQ(ammo.reserve("zero"), 0);
}

TEST(AmmoCounts, ReloadUseAndSingleRounds) {
    const Game::Firearm firearm = gun(8, 4);
    Game::AmmoCounts ammo;
    ammo.setTotal(firearm, "a", 3);
    ammo.addReserve(firearm, "a", 2);
    EXPECT_TRUE(ammo.canReload(firearm, "a"));
    EXPECT_EQ(ammo.reload(firearm, "a"), 2);
    EXPECT_EQ(ammo.loaded("a"), 5);
    EXPECT_EQ(ammo.reserve("a"), 0);
    EXPECT_FALSE(ammo.canReload(firearm, "a"));

    // Loaded above the clip size after a change of records: nothing moves.
    ammo.setTotal(gun(9, 4), "b", 20);
    EXPECT_EQ(ammo.reload(firearm, "b"), 0);
    EXPECT_FALSE(ammo.loadOneRound(firearm, "b"));
    EXPECT_EQ(ammo.loaded("b"), 9);

    // Empty clip with a reserve: useRound fails and leaves the reserve.
    ammo.setTotal(firearm, "c", 0);
    ammo.addReserve(firearm, "c", 10);
    EXPECT_FALSE(ammo.useRound("c"));
    EXPECT_EQ(ammo.reserve("c"), 10);
    EXPECT_TRUE(ammo.loadOneRound(firearm, "c"));
    EXPECT_TRUE(ammo.useRound("c"));
    EXPECT_EQ(ammo.loaded("c"), 0);
    EXPECT_EQ(ammo.reserve("c"), 9);

    // Reading never creates; reload and loadOneRound create an empty entry.
    EXPECT_FALSE(ammo.useRound("none"));
    EXPECT_FALSE(ammo.canReload(firearm, "none"));
    EXPECT_EQ(ammo.entries().count("none"), 0u);
    EXPECT_EQ(ammo.reload(firearm, "none"), 0);
    EXPECT_EQ(ammo.entries().count("none"), 1u);
}

// Clip sizes come from the pack and rounds from scripts: none of these may overflow (UBSan watches).
TEST(AmmoCounts, HugeRecordsAndRoundsClampInsteadOfOverflowing) {
    const Game::Firearm huge = gun(INT_MAX / 2 + 1, 4); // capacity about 2^32
    Game::AmmoCounts ammo;
    EXPECT_EQ(ammo.setTotal(huge, "h", INT_MAX), INT_MAX / 2 + 1);
    EXPECT_EQ(ammo.reserve("h"), INT_MAX - (INT_MAX / 2 + 1));
    EXPECT_TRUE(ammo.addReserve(huge, "h", INT_MAX));
    EXPECT_EQ(ammo.reserve("h"), INT_MAX); // cap (3 x 2^30) clamped to int32

    const Game::Firearm big = gun(INT_MAX, INT_MAX);
    EXPECT_TRUE(ammo.addReserve(big, "b", INT_MAX - 1));
    EXPECT_TRUE(ammo.addReserve(big, "b", INT_MAX)); // sum near 2^32
    EXPECT_EQ(ammo.reserve("b"), INT_MAX);
    EXPECT_FALSE(ammo.addReserve(big, "b", 1) && ammo.reserve("b") < 0);
    EXPECT_EQ(ammo.reload(big, "b"), INT_MAX);
    EXPECT_EQ(ammo.loaded("b"), INT_MAX);
    EXPECT_EQ(ammo.reserve("b"), 0);

    EXPECT_EQ(ammo.setTotal(gun(8, INT_MIN), "n", 100), 0); // negative capacity holds nothing
    EXPECT_EQ(ammo.reserve("n"), 0);
}

TEST(AmmoCounts, PickupRowsAnyCase) {
    const Game::AmmoPickup* row = Game::ammoPickup("ct_Ammo_PISTOL");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->rounds, 12);
    EXPECT_STREQ(row->weapons[0], "CT_6SHOOTER");
    EXPECT_STREQ(row->weapons[2], "CT_DESERT_EAGLE");
    ASSERT_NE(Game::ammoPickup("CT_AMMO_MGUN"), nullptr);
    EXPECT_STREQ(Game::ammoPickup("CT_AMMO_MGUN")->weapons[2], "");
    EXPECT_EQ(Game::ammoPickup("CT_AMMO_PISTOLS"), nullptr);
    EXPECT_EQ(Game::ammoPickup(""), nullptr);
}

} // namespace
