/*
 * Drives the trigger natives through a level runtime, calling them by name and checking their
 * answers after each level update. TriggerLevel builds on EntityNativesLevel. It moves hunters and
 * the player snapshot in and out of trig_a, runs level.update, and then asks the entered, inside
 * and left natives about a name, a handle or the player. Entering and leaving are reported only in
 * the update that saw them, so every check has to follow the update it describes. A bare runtime
 * with no player record checks that unresolved arguments never count as the player.
 */
#include "tests/support/call_native.h"
#include "tests/support/entity_natives_level.h"
#include "tests/support/native_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace TestSupport::NativeValues;
using Game::Script::Value;
using Game::Script::ValueKind;
using TestSupport::EntityNativesLevel;

// trig_a (radius 2 around engine (0, 0, 5)) tracking living hunters; the hunters stand far from it.
struct TriggerLevel : EntityNativesLevel {
    Game::Hunter& walker = level.addHunter("walker", {12, 0, 12});
    Game::Hunter& other = level.addHunter("other", {-12, 0, 12});
    Game::PlayerSnapshot outside = TestSupport::TestLevel::playerAt({0, 0, -10}, 1.0f);
    Game::PlayerSnapshot inside = TestSupport::TestLevel::playerAt({0, 0, 5}, 1.0f);

    // Adds mask bit 16 to trig_a and runs one update with the player outside and both hunters far
    // away, so every test starts from settled trigger lists and player flags.
    TriggerLevel() {
        call("triggeraddentityclass", {S("trig_a"), I(16)});
        level.update(0.05f, outside);
    }
    // Hunter positions are stored raised by groundOffset, so feet is the point the hunter stands
    // on.
    void place(Game::Hunter& hunter, const Math::Vector3& feet) {
        hunter.position = feet + Math::Vector3{0, hunter.groundOffset, 0};
        hunter.locked = true;
    }
    // Calls a two-argument trigger native as (trig_a, who) and reduces its answer to a truth
    // value.
    bool ask(const char* native, const Value& who) { return truth(call(native, {S("trig_a"), who})); }
};

TEST(TriggerNatives, EnteringStayingAndLeavingOverUpdates) {
    TriggerLevel s;
    s.place(s.walker, {0, 0, 5});
    s.level.update(0.05f, s.inside);
    // In a hunter's first update inside, entered is true but inside is not yet; inside turns true
    // on the following update.
    EXPECT_TRUE(s.ask("enteredtrigger", S("walker")));
    EXPECT_FALSE(s.ask("insidetrigger", S("walker")));
    // A handle finds the player just as the name player does.
    EXPECT_TRUE(s.ask("enteredtrigger", H(s.runtime.playerHandle)));
    EXPECT_TRUE(s.ask("insidetrigger", S("player"))) << "the player's flags move together";
    // The type natives take the class as a number and truncate a real, so 31.9 asks the same as
    // 31; counting by 16, the bit put in the mask, gives 0 where 31 matches.
    EXPECT_TRUE(truth(s.call("insidetriggertype", {S("trig_a"), I(31)})));
    EXPECT_TRUE(truth(s.call("enteredtriggertype", {S("trig_a"), R(31.9)})));
    EXPECT_EQ(s.call("getnumberoftypesinsidetrigger", {S("trig_a"), I(16)}).integer, 0) << "31 is not 16";

    s.level.update(0.05f, s.inside);
    EXPECT_FALSE(s.ask("enteredtrigger", S("walker")));
    EXPECT_TRUE(s.ask("insidetrigger", S("walker")));
    EXPECT_FALSE(s.ask("enteredtrigger", S("player")));
    EXPECT_TRUE(truth(s.call("insidetriggertype", {S("trig_a"), I(31)})));
    EXPECT_FALSE(truth(s.call("enteredtriggertype", {S("trig_a"), I(31)})));

    // Moving the walker back and putting the player outside makes both leave in the same update,
    // so both report left.
    s.place(s.walker, {12, 0, 12});
    s.level.update(0.05f, s.outside);
    EXPECT_TRUE(s.ask("lefttrigger", S("walker")));
    EXPECT_TRUE(s.ask("lefttrigger", S("player")));
    EXPECT_FALSE(s.ask("insidetrigger", S("walker")));
    // A name that matches nobody, nil, and the player's handle passed as a plain integer all fail
    // to resolve to anyone the trigger saw leave.
    for (const Value& unknown : {S("nobody"), NIL, I(int64_t(s.runtime.playerHandle))})
        EXPECT_FALSE(s.ask("lefttrigger", unknown));
    // If the first argument is not a trigger's name, whether it is another entity, an unknown name
    // or nil, the answer is false.
    for (const Value& notATrigger : {S("crate01"), S("nobody"), NIL})
        EXPECT_FALSE(truth(s.call("lefttrigger", {notATrigger, S("player")})));
}

TEST(TriggerNatives, CountingAndIndexingByClass) {
    TriggerLevel s;
    s.place(s.walker, {0, 0, 5});
    // The walker enters in this update; in the next one it counts as staying while other enters.
    s.level.update(0.05f, s.outside);
    s.place(s.other, {0.5f, 0, 5});
    s.level.update(0.05f, s.outside); // walker stayed, other entered
    // The count includes both the hunter that stayed and the one that just entered.
    EXPECT_EQ(s.call("getnumberoftypesinsidetrigger", {S("trig_a"), I(31)}).integer, 2);
    struct Case {
        Value index;
        const char* name;
    };
    // Indices start at 1 and list the staying hunter before the newly entered one; a real is
    // truncated, so 2.7 asks for 2, and 0, -1 or an index past the end gives an empty name.
    for (const Case& c : {Case{I(1), "walker"}, Case{I(2), "other"}, Case{R(2.7), "other"}, Case{I(0), ""},
                          Case{I(-1), ""}, Case{I(3), ""}})
        EXPECT_EQ(s.call("getnameoftypeintriggerfromindex", {S("trig_a"), I(31), c.index}).text, c.name)
            << c.index.integer;
    // Asking by 16 finds no name, although both hunters are in trig_a.
    EXPECT_EQ(s.call("getnameoftypeintriggerfromindex", {S("trig_a"), I(16), I(1)}).text, "");
    EXPECT_EQ(s.call("getnumberoftypesinsidetrigger", {S("nobody"), I(31)}).integer, 0);
}

TEST(TriggerNatives, ShapeRadiusAndClassMask) {
    EntityNativesLevel s;
    auto& trigger = s.runtime.triggers[size_t(s.record("trig_a").triggerIndex)];
    struct Case {
        Value radius;
        float stored;
    };
    // The radius has a floor of 0.2: 0.1, -3 and nil all store 0.2, while 0.3 is kept as given.
    for (const Case& c : {Case{R(0.1), 0.2f}, Case{I(-3), 0.2f}, Case{R(0.3), 0.3f}, Case{NIL, 0.2f}}) {
        s.call("settriggerradius", {S("trig_a"), c.radius});
        EXPECT_FLOAT_EQ(trigger.radius, c.stored);
    }
    // Clearing the mask first lets the adds show that bits are ORed in and that adding 0 changes
    // nothing.
    trigger.classMask = 0;
    s.call("triggeraddentityclass", {S("trig_a"), I(16)});
    s.call("triggeraddentityclass", {S("trig_a"), I(4096)});
    s.call("triggeraddentityclass", {S("trig_a"), I(0)});
    EXPECT_EQ(trigger.classMask, 16u | 4096u);

    // A line band turned into a sphere around its first point with the band's 0.75 m.
    const Value line = s.call("createlinetrigger", {V(0, 0, -10), V(10, 0, -10), S("band")});
    ASSERT_EQ(line.kind, ValueKind::Entity);
    s.call("settriggertype", {line});
    const auto& band = s.runtime.triggers[size_t(s.record("band").triggerIndex)];
    EXPECT_TRUE(band.sphere);
    EXPECT_FLOAT_EQ(band.radius, 0.75f);
    // (5, 0, -10) lies on the old band but 5 m from its first point, far beyond 0.75; (0.5, 0,
    // -10) lies within the new sphere.
    s.level.update(0.05f, TestSupport::TestLevel::playerAt({5, 0, -10}, 1.0f));
    EXPECT_FALSE(band.playerInside) << "the middle of the band is no longer inside";
    s.level.update(0.05f, TestSupport::TestLevel::playerAt({0.5f, 0, -10}, 1.0f));
    EXPECT_TRUE(band.playerInside);
}

// A runtime without a player record has the player handle 0, which an unresolved argument also gives.
TEST(TriggerNatives, WithoutAPlayerAnUnknownEntityIsNotThePlayer) {
    Game::LevelRuntime runtime;
    runtime.bindNatives();
    ASSERT_EQ(runtime.playerHandle, 0u);
    TestSupport::callNative(runtime, "createspheretrigger", {V(0, 0, 0), R(2), S("zone")});
    auto& zone = runtime.triggers.back();
    // All three player flags are forced true, so any argument that resolved to handle 0 would read
    // as the player.
    zone.playerInside = zone.playerEntered = zone.playerLeft = true;
    for (const char* native : {"insidetrigger", "enteredtrigger", "lefttrigger"})
        for (const Value& who : {S("nobody"), NIL, H(0)})
            EXPECT_FALSE(truth(TestSupport::callNative(runtime, native, {S("zone"), who}))) << native;
    // With no player record, getplayer answers nil instead of an entity.
    EXPECT_EQ(TestSupport::callNative(runtime, "getplayer", {}).kind, ValueKind::Nil);
}

} // namespace
