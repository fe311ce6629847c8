/*
 * Drives the player's script natives through EntityNativesLevel. Each test either feeds a
 * PlayerSnapshot to level.update or sets runtime fields directly, then calls a native by its
 * lowercase name. It checks the returned Value with truth() or the runtime state the call leaves
 * behind. Query natives read the snapshot from the latest update, so each query follows the update
 * whose state it checks. Request natives only set runtime fields for the session to act on.
 */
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

// Builds a snapshot of a player at (0, 0, -10) with only the given action bits down; later tests
// change other fields of it.
Game::PlayerSnapshot buttons(int32_t bits) {
    Game::PlayerSnapshot snapshot = TestSupport::TestLevel::playerAt({0, 0, -10}, 1.0f);
    snapshot.actionBits = bits;
    return snapshot;
}

// ispadbuttonpressed reads the bits held in the latest snapshot. haspadbuttonbeenpressed reports a
// latched press of any asked bit and consumes it, so the same query a second time returns false.
TEST(PlayerNatives, PadButtonsPressedHeldAndCleared) {
    EntityNativesLevel s;
    s.level.update(0.05f, buttons(1)); // USE pressed
    EXPECT_TRUE(truth(s.call("ispadbuttonpressed", {I(1)})));
    s.level.update(0.05f, buttons(0)); // and released
    EXPECT_FALSE(truth(s.call("ispadbuttonpressed", {I(1)})));
    // Asking for bit 8 alone neither reports nor consumes the latched bit 1, and the next line
    // relies on that.
    EXPECT_FALSE(truth(s.call("haspadbuttonbeenpressed", {I(8)}))) << "only the asked bits";
    EXPECT_TRUE(truth(s.call("haspadbuttonbeenpressed", {I(1)})));
    EXPECT_FALSE(truth(s.call("haspadbuttonbeenpressed", {I(1)}))) << "once";

    s.level.update(0.05f, buttons(8)); // ACTION1 pressed and held
    // A mask matches when any of its bits is held: 9 covers the held 8, while 1 was released.
    EXPECT_TRUE(truth(s.call("ispadbuttonpressed", {I(9)})));
    EXPECT_FALSE(truth(s.call("ispadbuttonpressed", {I(1)})));
    // clearinputstates drops the latched presses and raises pressResetRequest, but the held bits
    // of the snapshot stay as they were.
    s.call("clearinputstates");
    EXPECT_TRUE(s.runtime.pressResetRequest);
    EXPECT_FALSE(truth(s.call("haspadbuttonbeenpressed", {I(9)}))) << "cleared";
    // A real argument also works as a mask: 8.5 still finds the held bit 8.
    EXPECT_TRUE(truth(s.call("ispadbuttonpressed", {R(8.5)}))) << "still held";

    // Bits 9 keep 8 held and press 1 anew after the clear, so a fresh latch appears.
    s.level.update(0.05f, buttons(9));
    EXPECT_TRUE(truth(s.call("haspadbuttonbeenpressed", {I(9)}))) << "USE pressed now";
    EXPECT_FALSE(truth(s.call("hascontrolaxisbeenswapped")));
}

TEST(PlayerNatives, StanceAndMovementQueries) {
    EntityNativesLevel s;
    struct Case {
        bool sneaking;
        int32_t movementClass;
        bool walking, running, sprinting;
    };
    // Crouching wins over the movement class. Standing maps class 1, 2 and 3 to walking, running
    // and sprinting, and class 0 to none of them. Sneaking with any of those classes reports none
    // of the three.
    for (const Case c : {Case{false, 0, false, false, false}, Case{false, 1, true, false, false},
                         Case{false, 2, false, true, false}, Case{false, 3, false, false, true},
                         Case{true, 1, false, false, false}, Case{true, 2, false, false, false},
                         Case{true, 3, false, false, false}}) {
        Game::PlayerSnapshot snapshot = buttons(0);
        snapshot.crouched = c.sneaking;
        snapshot.movementClass = c.movementClass;
        s.level.update(0.05f, snapshot);
        EXPECT_EQ(truth(s.call("isplayersneaking")), c.sneaking);
        EXPECT_EQ(truth(s.call("isplayerwalking")), c.walking) << c.sneaking << c.movementClass;
        EXPECT_EQ(truth(s.call("isplayerrunning")), c.running) << c.sneaking << c.movementClass;
        EXPECT_EQ(truth(s.call("isplayersprinting")), c.sprinting) << c.sneaking << c.movementClass;
    }
    Game::PlayerSnapshot snapshot = buttons(0);
    snapshot.carryingBody = 1;
    snapshot.inWallCover = 1;
    snapshot.executing = 1;
    s.level.update(0.05f, snapshot);
    EXPECT_TRUE(truth(s.call("isplayercarryingbody")));
    EXPECT_TRUE(truth(s.call("isplayerwallsquashed")));
    EXPECT_TRUE(truth(s.call("isexecutioninprogress")));
}

// temporarysetplayertofists stores the held item only when nothing is stored yet, then empties the
// hand. restoreplayerweapon gives the stored item back only if the inventory still holds it, and
// clears the store in both cases.
TEST(PlayerNatives, FistsAndTheGasCan) {
    EntityNativesLevel s;
    const Game::EntityType* pistol = s.runtime.entityTypes.find("Pistol_(CT)");
    const Game::EntityType* brick = s.runtime.entityTypes.find("Brick_(CT)");
    const Game::EntityType* fuel = s.runtime.entityTypes.find("Fuel_(CT)");
    ASSERT_TRUE(pistol && brick && fuel);
    ASSERT_EQ(fuel->number, 2);
    s.runtime.inventory = {pistol, brick};

    s.runtime.heldItem = pistol;
    s.call("temporarysetplayertofists");
    // The second call finds the store already filled, so the brick leaves the hand without
    // replacing the stored pistol.
    s.runtime.heldItem = brick; // picked up meanwhile
    s.call("temporarysetplayertofists");
    EXPECT_EQ(s.runtime.heldItem, nullptr);
    s.call("restoreplayerweapon");
    EXPECT_EQ(s.runtime.heldItem, pistol) << "the item of the first call";
    EXPECT_FALSE(s.runtime.heldItemStored);

    s.call("restoreplayerweapon");
    EXPECT_EQ(s.runtime.heldItem, pistol) << "nothing stored: nothing changes";

    s.call("temporarysetplayertofists");
    s.runtime.inventory = {brick};
    s.call("restoreplayerweapon");
    EXPECT_EQ(s.runtime.heldItem, nullptr) << "an item no longer carried is not given back";
    EXPECT_EQ(s.runtime.storedHeldItem, nullptr);

    struct Case {
        const Game::EntityType* held;
        uint32_t carried;
        bool gasCan;
    };
    // A held fuel type or any carried object counts as a gas can; a pistol or an empty hand does
    // not. Each case sets both fields, so nothing carries over from the previous case.
    for (const Case c : {Case{fuel, 0, true}, Case{pistol, 0, false},
                         Case{nullptr, s.handle("crate01"), true}, Case{nullptr, 0, false}}) {
        s.runtime.heldItem = c.held;
        s.runtime.carriedObject = c.carried;
        EXPECT_EQ(truth(s.call("isplayercarryinggascan")), c.gasCan);
    }
}

// Script positions map to engine ones as (script − centre) × scale. With centre (1, 0, 2) and
// scale 2, (3.5, 0, −1) gives ((3.5 − 1) × 2, 0, (−1 − 2) × 2) = (5, 0, −6). The node name is
// logged in lowercase.
TEST(PlayerNatives, WalkingToANode) {
    EntityNativesLevel s;
    s.level.world.centre = {1, 0, 2};
    s.level.world.scale = 2;
    s.runtime.aiLog = true;
    EXPECT_TRUE(truth(s.call("hasplayerarrivedatnode"))) << "no walk yet";
    EXPECT_EQ(s.logOf("setplayergotonode", {S("Gate"), V(3.5f, 0, -1)}),
              "[script] the player walks to gate (5, -6)\n");
    EXPECT_FALSE(truth(s.call("hasplayerarrivedatnode")));
    EXPECT_TRUE(s.runtime.playerWalking);
    EXPECT_EQ(s.runtime.playerWalkTarget, (Math::Vector3{5, 0, -6}));
    // logPlayerThere marks the walk as finished, after which arrival reads true.
    s.runtime.logPlayerThere();
    EXPECT_TRUE(truth(s.call("hasplayerarrivedatnode")));
    s.runtime.aiLog = false;
    EXPECT_EQ(s.logOf("setplayergotonode", {S("gate"), V(0, 0, 0)}), "");
}

TEST(PlayerNatives, RequestsForTheSession) {
    EntityNativesLevel s;
    struct Heading {
        Value degrees;
        float yaw;
    };
    // Each expected yaw is pi plus the heading in radians: 0 gives π, 90 gives 3π/2 and −90 gives
    // π/2. Integer and real degrees are both accepted, and takePlayerHeading hands the request
    // over as pending.
    for (const Heading& h :
         {Heading{I(0), 3.1415927f}, Heading{I(90), 4.712389f}, Heading{R(-90), 1.5707964f}}) {
        s.call("setplayerheading", {h.degrees});
        const auto taken = s.runtime.takePlayerHeading();
        EXPECT_TRUE(taken.pending);
        EXPECT_EQ(taken.value, h.yaw);
    }

    // The clip name keeps its case, and a non-string argument leaves an empty request. Right after
    // a request the clip is not done; after that, done follows playingClip.
    s.call("playerplayfullbodyanim", {S("Wave_Hand")});
    EXPECT_EQ(s.runtime.playerClipRequest, "Wave_Hand") << "as the script wrote it";
    EXPECT_FALSE(truth(s.call("playerfullbodyanimdone")));
    s.call("playerplayfullbodyanim", {I(4)});
    EXPECT_EQ(s.runtime.playerClipRequest, "");
    s.runtime.playerSnapshot.playingClip = 1;
    EXPECT_FALSE(truth(s.call("playerfullbodyanimdone")));
    s.runtime.playerSnapshot.playingClip = 0;
    EXPECT_TRUE(truth(s.call("playerfullbodyanimdone")));

    // The pad's entity: set, cleared only by its own handle, and the turn starts afresh each time.
    const uint32_t crate = s.handle("crate01");
    // A leftover rate from an earlier turn must be zeroed when an entity takes the pad.
    s.runtime.craneTurn.rate = 1.5f;
    s.call("setpadcontrolentityrotation", {S("crate01"), B(true)});
    EXPECT_EQ(s.runtime.padControlledEntity, crate);
    EXPECT_EQ(s.runtime.craneTurn.rate, 0.0f);
    // Releasing with another entity's name leaves the pad's entity in place. A handle value serves
    // as well as a name for the release on the next call.
    s.call("setpadcontrolentityrotation", {S("lodbox01"), B(false)});
    EXPECT_EQ(s.runtime.padControlledEntity, crate);
    s.call("setpadcontrolentityrotation", {H(crate), B(false)});
    EXPECT_EQ(s.runtime.padControlledEntity, 0u);
    s.call("setpadcontrolentityrotation", {S("nobody"), B(true)});
    EXPECT_EQ(s.runtime.padControlledEntity, 0u);

    // Each of these natives only sets a runtime flag for the session to act on.
    s.call("setplayercontrollable", {B(false)});
    s.call("disableuserinput");
    s.call("lockplayermovement", {R(1.0)});
    s.call("disableweaponselection", {B(true)});
    s.call("playerdropbody");
    EXPECT_FALSE(s.runtime.playerControllable);
    EXPECT_TRUE(s.runtime.inputDisabled);
    EXPECT_TRUE(s.runtime.playerMovementFrozen);
    EXPECT_TRUE(s.runtime.weaponSelectionDisabled);
    EXPECT_TRUE(s.runtime.dropBodyRequest);
    s.call("enableuserinput");
    // Called with no arguments, disableweaponselection clears the flag.
    s.call("disableweaponselection", {});
    EXPECT_FALSE(s.runtime.inputDisabled);
    EXPECT_FALSE(s.runtime.weaponSelectionDisabled);
}

// getplayer returns an Entity value carrying playerHandle. The area and position natives read the
// latest snapshot, and the position comes back in script coordinates via toScript.
TEST(PlayerNatives, PlayerEntityPositionAreaAndCounters) {
    EntityNativesLevel s;
    s.level.world.centre = {10, 2, -5};
    s.level.world.scale = 2;
    const Value player = s.call("getplayer");
    EXPECT_EQ(player.kind, ValueKind::Entity);
    EXPECT_EQ(player.integer, s.runtime.playerHandle);
    // Near l0 (engine (10, 0, 0)) in area_lit; 3 m above every node still finds the nearest.
    for (const Math::Vector3& p : {Math::Vector3{9, 0, 1}, Math::Vector3{9, 3, 1}}) {
        s.level.update(0.05f, TestSupport::TestLevel::playerAt(p, 1.0f));
        EXPECT_EQ(s.call("getplayerareaname").text, "area_lit");
        const Value position = s.call("getplayerposition");
        EXPECT_EQ(position.kind, ValueKind::Vector);
        EXPECT_EQ(position.vector, s.runtime.toScript(p));
    }
    // With no nodes in the graph there is no nearest node, so the area name is empty.
    s.runtime.graph.nodes.clear();
    EXPECT_EQ(s.call("getplayerareaname").text, "");
    s.runtime.lastPickedUpNumber = 45;
    s.runtime.executionType = 2;
    EXPECT_EQ(s.call("getlastitempickedup").integer, 45);
    EXPECT_EQ(s.call("getexecutiontype").integer, 2);
}

} // namespace
