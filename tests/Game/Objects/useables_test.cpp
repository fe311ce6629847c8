/*
 * Tests how useable objects are built from entity type records, which clips each class plays, and
 * how the player picks and completes a use. makeUseable looks up an instance's type in a
 * RecordFile parsed from text the test writes, and returns nothing for the prop, class-less and
 * unknown types here. nearestUseable filters a list by reach, height, facing, use state, a list of
 * skipped ids and a held item, then returns the nearest match. completeUse advances the state
 * after a use.
 */
#include "Game/Objects/useables.h"
#include "Game/Tables/entity_types.h"
#include "tests/support/record_text_writer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Game::Useable;
using Math::Vector3;
using TestSupport::TextRecord;

// The records go through their text form and RecordFile::parse before any lookup.
Assets::RecordFile types(const std::vector<TextRecord>& records) {
    return Assets::RecordFile::parse(TestSupport::writeRecordText(records));
}

Assets::InstRecord instance(const std::string& type, const std::string& name, int32_t id) {
    Assets::InstRecord r;
    r.typeName = type;
    r.name = name;
    r.id = id;
    return r;
}

TEST(Useables, ReadFromTheEntityTypes) {
    const Assets::RecordFile file = types({
        {"Gen_Switch",
         {{"CLASS", "EC_SWITCH"},
          {"USEABLE_CLASS", "lever"},
          {"2_STATE"},
          {"USE_DELAY", "0.25f"},
          {"HOTSPOT_RADIUS", "1.0"},
          {"HOTSPOT_HORIZ_DIST", "0.5"},
          {"USE_ITEM", "Crowbar"},
          {"USE_ITEM"},
          {"USE_ITEM", "Gas_Can"},
          {"USEABLE_ANIM", "Lever_Down"}}},
        {"Gen_Crate", {{"CLASS", "EC_USEABLE"}, {"USEABLE_CLASS", "NOTHING"}, {"FOCUS_RADIUS", "bad"}}},
        {"Gen_Prop", {{"CLASS", "EC_PROP"}}},
        {"Gen_Bare", {{"MODEL", "x"}}},
    });
    // The type lookup ignores case ("gen_switch" finds Gen_Switch), and the instance name is
    // stored in lower case.
    const std::optional<Useable> lever =
        Game::makeUseable(instance("gen_switch", "Switch01", 4), file, {1, 2, 3});
    ASSERT_TRUE(lever);
    EXPECT_EQ(lever->name, "switch01");
    EXPECT_EQ(lever->instanceId, 4);
    EXPECT_EQ(lever->position, (Vector3{1, 2, 3}));
    EXPECT_EQ(lever->useableClass, static_cast<int32_t>(Game::UseableClass::Lever));
    EXPECT_TRUE(lever->twoState);
    EXPECT_FALSE(lever->multiple || lever->mustAlign);
    // "0.25f" reads as 0.25 despite the suffix.
    EXPECT_FLOAT_EQ(lever->useDelay, 0.25f);
    // The record holds 1.0 and 0.5, and the reach read back is 1.5.
    EXPECT_FLOAT_EQ(lever->reach, 1.5f);
    EXPECT_EQ(lever->focusAngle, 70.0f);
    // The bare USE_ITEM with no value is dropped, which leaves two items in record order.
    EXPECT_EQ(lever->useItems, (std::vector<std::string>{"Crowbar", "Gas_Can"}));
    EXPECT_EQ(lever->useAnim, "Lever_Down");
    EXPECT_TRUE(lever->offAnim.empty());
    EXPECT_EQ(lever->state, 0);
    EXPECT_TRUE(lever->enabled);
    // A new useable starts its timer at -1. The busy case below shows that 0 already counts as
    // running.
    EXPECT_EQ(lever->timer, -1.0f);

    // An unknown class value and an unreadable number keep their defaults.
    const std::optional<Useable> crate = Game::makeUseable(instance("Gen_Crate", "c", 5), file, {});
    ASSERT_TRUE(crate);
    // NOTHING gives class 0, and the bad FOCUS_RADIUS leaves focusAngle at 70. Reach 0.7 and
    // useDelay 0.5 come without any record entries.
    EXPECT_EQ(crate->useableClass, 0);
    EXPECT_EQ(crate->focusAngle, 70.0f);
    EXPECT_FLOAT_EQ(crate->reach, 0.7f);
    EXPECT_EQ(crate->useDelay, 0.5f);

    for (const char* type : {"Gen_Prop", "Gen_Bare", "Missing"})
        EXPECT_FALSE(Game::makeUseable(instance(type, "x", 6), file, {})) << type;
}

TEST(Useables, ClassClips) {
    struct Row {
        Game::UseableClass useableClass;
        const char* on;
        const char* off;
    };
    // Button, Padlock and Generator play the same clip both ways, and Searchable has none.
    const Row rows[] = {
        {Game::UseableClass::Switch, "Gen_Switch_On", "Gen_Switch_Off"},
        {Game::UseableClass::Button, "Gen_Wall_Button_On", "Gen_Wall_Button_On"},
        {Game::UseableClass::Lever, "Gen_Lever_On", "Gen_Lever_Off"},
        {Game::UseableClass::Wheel, "Sewer_Wheel_Raise", "Sewer_Wheel_Lower"},
        {Game::UseableClass::Padlock, "Crowbar_Chain_Break", "Crowbar_Chain_Break"},
        {Game::UseableClass::Generator, "Gas_Can_Pour", "Gas_Can_Pour"},
        {Game::UseableClass::Searchable, "", ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Game::useableOnClip(static_cast<int32_t>(row.useableClass)), row.on);
        EXPECT_EQ(Game::useableOffClip(static_cast<int32_t>(row.useableClass)), row.off);
    }
    // Out-of-range values such as 12 and -1 give empty strings.
    EXPECT_EQ(Game::useableOnClip(12), "");
    EXPECT_EQ(Game::useableOffClip(-1), "");
}

// One useable with reach 0.75 (0.5 + 0.75 = 1.25 m) at the origin; the player faces -Z.
Useable plain(Vector3 at = {}) {
    Useable u;
    u.instanceId = 1;
    u.name = "u";
    u.position = at;
    u.reach = 0.75f;
    return u;
}

struct ReachCase {
    const char* what;
    Useable useable;
    Vector3 player;
    float yaw;
    bool found;
};

TEST(Useables, ReachHeightAndFacing) {
    Useable wide = plain();
    wide.focusAngle = 360.0f; // taken as 179: half angle 89.5 degrees
    Useable spent = plain();
    spent.used = true;
    // again copies spent, so it is already used; multiple lets it be used again.
    Useable again = spent;
    again.multiple = true;
    Useable busy = plain();
    busy.timer = 0.0f;
    Useable off = plain();
    off.enabled = false;
    const float toSide895 = 89.4f * 3.14159265f / 180.0f; // the useable 89.4 degrees to the left
    const float toSide896 = 89.6f * 3.14159265f / 180.0f;
    // The player at z = 1 faces the origin. The limits are 1.25 m across, 2 m up or down, 0.3 m
    // behind, and half the focus angle to each side.
    const ReachCase cases[] = {
        {"at 0.5 + reach", plain(), {0, 0, 1.25f}, 0, true},
        {"1e-4 beyond", plain(), {0, 0, 1.2501f}, 0, false},
        {"2 m above the player", plain({0, 2, 0}), {0, 0, 1}, 0, true},
        {"2.01 m above", plain({0, 2.01f, 0}), {0, 0, 1}, 0, false},
        {"2 m below", plain({0, -2, 0}), {0, 0, 1}, 0, true},
        {"behind within 0.3 m", plain(), {0, 0, -0.3f}, 0, true},
        {"behind at 0.31 m", plain(), {0, 0, -0.31f}, 0, false},
        {"35 degrees off a 70 degree cone", plain(), {0, 0, 1}, 34.9f * 3.14159265f / 180.0f, true},
        {"36 degrees off", plain(), {0, 0, 1}, 36.0f * 3.14159265f / 180.0f, false},
        {"focus 360 at 89.4 degrees", wide, {0, 0, 1}, toSide895, true},
        {"focus 360 at 89.6 degrees", wide, {0, 0, 1}, toSide896, false},
        {"used once, not multiple", spent, {0, 0, 1}, 0, false},
        {"used once, multiple", again, {0, 0, 1}, 0, true},
        {"timer running", busy, {0, 0, 1}, 0, false},
        {"disabled", off, {0, 0, 1}, 0, false},
    };
    for (const ReachCase& c : cases) {
        std::vector<Useable> list{c.useable};
        EXPECT_EQ(Game::nearestUseable(list, c.player, c.yaw, {}, nullptr) != nullptr, c.found) << c.what;
    }
    std::vector<Useable> removed{plain()};
    // The fourth argument lists instance ids to skip, and 1 is the id that plain() gives.
    EXPECT_EQ(Game::nearestUseable(removed, {0, 0, 1}, 0, {1}, nullptr), nullptr);
}

TEST(Useables, NearestAndTies) {
    std::vector<Useable> list{plain({0.5f, 0, 0}), plain({-0.5f, 0, 0}), plain({0, 0, 0.1f})};
    list[0].name = "first";
    list[1].name = "second";
    list[2].name = "third";
    // From (0,0,1), third is 0.9 m away. The other two are sqrt(0.25 + 1), about 1.118 m, away.
    EXPECT_EQ(Game::nearestUseable(list, {0, 0, 1}, 0, {}, nullptr)->name, "third");
    list[2].enabled = false;
    // With third disabled, first and second tie, and the earlier one wins, unlike the hunter
    // searches.
    EXPECT_EQ(Game::nearestUseable(list, {0, 0, 1}, 0, {}, nullptr)->name, "first");
}

TEST(Useables, RequiredItems) {
    Game::EntityType crowbar;
    crowbar.name = "Crowbar";
    Game::EntityType brick;
    brick.name = "Brick";
    Useable needsCrowbar = plain();
    needsCrowbar.useItems = {"Brick_(CT)", "crowbar"};
    Useable generator = plain();
    generator.useItems = {"GAS_CAN"};
    Useable canSecond = plain();
    canSecond.useItems = {"Crowbar", "Gas_Can"}; // only the first entry marks a gas-can useable

    // The last argument is the held item. A name in useItems matches regardless of case ("crowbar"
    // and Crowbar). A different item or no item fails.
    std::vector<Useable> list{needsCrowbar};
    EXPECT_EQ(Game::nearestUseable(list, {0, 0, 1}, 0, {}, nullptr), nullptr);
    EXPECT_EQ(Game::nearestUseable(list, {0, 0, 1}, 0, {}, &brick), nullptr);
    EXPECT_NE(Game::nearestUseable(list, {0, 0, 1}, 0, {}, &crowbar), nullptr);
    // A first entry of Gas_Can, in any case, needs no held item and makes takesGasCan true.
    list = {generator};
    EXPECT_NE(Game::nearestUseable(list, {0, 0, 1}, 0, {}, nullptr), nullptr);
    EXPECT_TRUE(Game::takesGasCan(generator));
    list = {canSecond};
    // With the can second, the Crowbar requirement applies, and with no item held nothing is
    // found.
    EXPECT_EQ(Game::nearestUseable(list, {0, 0, 1}, 0, {}, nullptr), nullptr);
    EXPECT_FALSE(Game::takesGasCan(canSecond));
}

TEST(Useables, CompletedUsesSwitchOnAndToggle) {
    Useable lever = plain();
    lever.twoState = true;
    lever.timer = 0.1f;
    // A two-state useable returns 1, 2, 1 on successive uses and keeps its timer. A single-state
    // one returns 1 each time.
    EXPECT_EQ(Game::completeUse(lever), 1);
    EXPECT_TRUE(lever.used);
    EXPECT_EQ(lever.timer, 0.1f);
    EXPECT_EQ(Game::completeUse(lever), 2);
    EXPECT_EQ(Game::completeUse(lever), 1);
    Useable button = plain();
    EXPECT_EQ(Game::completeUse(button), 1);
    EXPECT_EQ(Game::completeUse(button), 1);
}

} // namespace
