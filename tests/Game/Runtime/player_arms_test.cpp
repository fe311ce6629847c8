/*
 * Tests the level runtime's weapon handling on the test level: what the player carries, reloads,
 * script natives, shots in both directions and melee blows. ArmedLevel adds an ammo collectable
 * and a plain weapon type to the level files, then loads and starts the level. Range builds on it
 * and places the player 5 m in front of hunter01, holding the revolver. The tests read results
 * from queues that the runtime fills and the test drains: gunfire events, sound requests through
 * takeSoundRequests, and pending one-shot values. They also compare stderr lines captured with
 * gtest.
 */
#include "Game/Runtime/level_runtime.h"
#include "tests/support/call_native.h"
#include "tests/support/test_level.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

using Game::Script::Value;
using TestSupport::callNative;
using TestSupport::TestLevel;

// The test level loaded and started, with an ammo item for the revolver.
struct ArmedLevel {
    TestLevel level;
    Game::LevelRuntime* runtime = nullptr;
    const Game::EntityType* revolver = nullptr;
    const Game::EntityType* shotgun = nullptr;

    ArmedLevel() {
        // The types go into the level files before load(), so the runtime's type table already
        // holds them when the level starts.
        level.files.entityTypes.push_back(
            {"Ammo_Pistol", {{"CLASS", "EC_COLLECTABLE"}, {"COLLECTABLE_TYPE", "CT_AMMO_PISTOL"}}});
        level.files.entityTypes.push_back({"Rock", {{"CLASS", "EC_WEAPON"}, {"MODEL", "rock"}}});
        level.load();
        level.start();
        runtime = level.runtime.get();
        // These lookups may return null, and the tests compare heldItem against these pointers
        // directly.
        revolver = runtime->entityTypes.find("Revolver_(CT)");
        shotgun = runtime->entityTypes.find("Shotgun_(CT)");
    }
    // at() throws for a name that is not among the firearms, which fails the test instead of
    // making a new entry.
    Game::Firearm& firearm(const char* name) { return runtime->typeData.firearms.at(name); }
    // Returns everything the action wrote to stderr, so a test can compare the runtime's log lines
    // exactly.
    std::string captured(const std::function<void()>& action) {
        testing::internal::CaptureStderr();
        action();
        return testing::internal::GetCapturedStderr();
    }
};

TEST(Inventory, CyclingFollowsTheWeaponOrder) {
    ArmedLevel armed;
    Game::LevelRuntime& runtime = *armed.runtime;
    // With nothing carried, both directions land on the fists and log the same line.
    EXPECT_EQ(armed.captured([&] { runtime.cycleWeapon(false); }), "[runtime] weapon fists\n");
    EXPECT_EQ(armed.captured([&] { runtime.cycleWeapon(true); }), "[runtime] weapon fists\n");

    // Belt right (2) and back (1), no belt-left weapon: hands, revolver, shotgun.
    EXPECT_EQ(runtime.giveItem("revolver_(ct)"), 1);
    EXPECT_EQ(runtime.giveItem("Shotgun_(CT)"), 1);
    // The last firearm given becomes the held item.
    EXPECT_EQ(runtime.heldItem, armed.shotgun);
    // cycleWeapon(false) steps forward through hands, revolver, shotgun and wraps from the shotgun
    // back to the hands. cycleWeapon(true) steps the other way and wraps from the hands to the
    // shotgun.
    EXPECT_EQ(armed.captured([&] { runtime.cycleWeapon(false); }), "[runtime] weapon fists\n");
    EXPECT_EQ(runtime.heldItem, nullptr);
    runtime.cycleWeapon(false);
    EXPECT_EQ(runtime.heldItem, armed.revolver);
    runtime.cycleWeapon(true);
    EXPECT_EQ(runtime.heldItem, nullptr);
    runtime.cycleWeapon(true);
    EXPECT_EQ(runtime.heldItem, armed.shotgun);

    EXPECT_EQ(armed.captured([&] { runtime.selectWeaponSlot(2); }),
              "[runtime] weapon Revolver_(CT) (slot 2)\n");
    // An empty slot logs nothing and leaves the held item as it was.
    EXPECT_EQ(armed.captured([&] { runtime.selectWeaponSlot(3); }), "");
    // With selection disabled, neither cycling nor a slot key changes the held revolver.
    runtime.weaponSelectionDisabled = true;
    runtime.cycleWeapon(false);
    runtime.selectWeaponSlot(1);
    EXPECT_EQ(runtime.heldItem, armed.revolver);
}

TEST(Inventory, GivingFirearmsAndAmmunition) {
    ArmedLevel armed;
    Game::LevelRuntime& runtime = *armed.runtime;
    // Ammunition for a weapon that is not carried is refused: the call returns 0 and the inventory
    // stays empty.
    EXPECT_EQ(runtime.giveItem("Ammo_Pistol"), 0); // its weapon is not carried
    EXPECT_TRUE(runtime.inventory.empty());
    EXPECT_EQ(runtime.giveItem("Nope"), 0);

    runtime.giveItem("Revolver_(CT)");
    // The first revolver arrives with its clip of 12 loaded and an empty reserve.
    EXPECT_EQ(runtime.ammo.loaded("6shooter"), 12);
    EXPECT_EQ(runtime.ammo.reserve("6shooter"), 0);
    runtime.giveItem("Shotgun_(CT)");
    // The same firearm again: held once, its DROPPED_AMMO to the reserve, the held item kept.
    for (int reserve : {12, 24, 36, 36}) {
        EXPECT_EQ(runtime.giveItem("Revolver_(CT)"), 1); // also when the reserve is full
        EXPECT_EQ(runtime.ammo.reserve("6shooter"), reserve);
    }
    EXPECT_EQ(std::count(runtime.inventory.begin(), runtime.inventory.end(), armed.revolver), 1);
    EXPECT_EQ(runtime.heldItem, armed.shotgun);
    // With the total set to 12, the clip is full and the reserve is empty, so the pickup's 12
    // rounds all go to the reserve.
    runtime.ammo.setTotal(armed.firearm("6shooter"), "6shooter", 12);
    EXPECT_EQ(runtime.giveItem("AMMO_PISTOL"), 1);
    EXPECT_EQ(runtime.ammo.reserve("6shooter"), 12);

    // A plain weapon is appended each time; the second item without a holster slot has slot 7.
    runtime.giveItem("Rock");
    runtime.giveItem("Rock");
    EXPECT_EQ(runtime.inventory.size(), 4u);
    // inventoryItemAtSlot is the inverse of inventorySlotIndex, and a null item has no slot (-1).
    EXPECT_EQ(runtime.inventorySlotIndex(armed.revolver), 2);
    EXPECT_EQ(runtime.inventorySlotIndex(runtime.inventory[2]), 6);
    EXPECT_EQ(runtime.inventoryItemAtSlot(6), runtime.inventory[2]);
    EXPECT_EQ(runtime.inventorySlotIndex(nullptr), -1);

    // A fresh level is needed so the changed firearm values apply to a first pickup. That pickup
    // loads DROPPED_AMMO (10) rather than the 30-round clip.
    ArmedLevel fresh;
    fresh.firearm("6shooter").droppedAmmo = 10;
    fresh.firearm("6shooter").clipAmmo = 30;
    fresh.runtime->giveItem("Revolver_(CT)");
    EXPECT_EQ(fresh.runtime->ammo.loaded("6shooter"), 10);
    EXPECT_EQ(fresh.runtime->ammo.reserve("6shooter"), 0);
}

TEST(Inventory, RemovingSnapshotAndRestore) {
    ArmedLevel armed;
    Game::LevelRuntime& runtime = *armed.runtime;
    runtime.giveItem("Shotgun_(CT)");
    runtime.giveItem("Revolver_(CT)");
    // Pushing directly bypasses giveItem's merging, leaving two revolver entries.
    runtime.inventory.push_back(armed.revolver); // a second copy
    // Removing one copy of a duplicated item keeps it held.
    runtime.removeInventoryItem(armed.revolver);
    EXPECT_EQ(runtime.heldItem, armed.revolver);
    runtime.removeInventoryItem(armed.revolver);
    EXPECT_EQ(runtime.heldItem, armed.shotgun); // the last weapon left
    runtime.removeInventoryItem(armed.shotgun);
    EXPECT_EQ(runtime.heldItem, nullptr);

    runtime.giveItem("Revolver_(CT)");
    runtime.ammo.setTotal(armed.firearm("6shooter"), "6shooter", 7);
    runtime.ammo.addReserve(armed.firearm("6shooter"), "6shooter", 20);
    const std::array<Game::CarriedItem, 4> items = runtime.inventorySnapshot();
    EXPECT_EQ(items[1].name, "Revolver_(CT)");
    // The snapshot count is loaded plus reserve: 7 + 20 = 27.
    EXPECT_EQ(items[1].count, 27);
    EXPECT_TRUE(items[0].name.empty());
    // An empty snapshot slot has an empty name and the count -1.
    EXPECT_EQ(items[0].count, -1);

    armed.firearm("6shooter").maxClips = 6;
    std::array<Game::CarriedItem, 4> restored = items;
    restored[2] = {"Unknown_(CT)", 3};
    const std::string log = armed.captured([&] { runtime.restoreInventory(restored); });
    EXPECT_EQ(log, "[runtime] save: restored Revolver_(CT) with 27 rounds\n"
                   "[runtime] save: no item Unknown_(CT) in this level\n");
    // The restored 27 rounds fill the 12-round clip first and leave 15 in reserve. The unknown
    // item is reported and skipped, and nothing is held afterwards.
    EXPECT_EQ(runtime.ammo.loaded("6shooter"), 12);
    EXPECT_EQ(runtime.ammo.reserve("6shooter"), 15);
    EXPECT_EQ(runtime.heldItem, nullptr);
}

TEST(Inventory, ReloadsAndNatives) {
    ArmedLevel armed;
    Game::LevelRuntime& runtime = *armed.runtime;
    // The integer argument picks the weapon: 3 gives the shotgun and 9 the revolver, which also
    // reports weapon kind 9 in the shot tests below.
    callNative(runtime, "createinventoryitem", {Value::fromInteger(3), Value::fromString("player")});
    EXPECT_EQ(runtime.heldItem, armed.shotgun);
    // A third argument of 0 adds the weapon without holding it, and 1 at the next call holds it.
    callNative(runtime, "createinventoryitem",
               {Value::fromInteger(9), Value::fromString("player"), Value::fromInteger(0)});
    EXPECT_EQ(runtime.heldItem, armed.shotgun); // added, the shotgun still held
    EXPECT_EQ(runtime.inventory.size(), 2u);
    runtime.removeInventoryItem(armed.revolver);
    callNative(runtime, "createinventoryitem",
               {Value::fromInteger(9), Value::fromString("player"), Value::fromInteger(1)});
    EXPECT_EQ(runtime.heldItem, armed.revolver);

    // The real 5.9 becomes 5 reserve rounds, with the fraction dropped.
    callNative(runtime, "addammotoinventoryweapon",
               {Value::fromString("player"), Value::fromInteger(9), Value::fromReal(5.9)});
    EXPECT_EQ(callNative(runtime, "inventoryweapongetreserveammoamount",
                         {Value::fromString("player"), Value::fromInteger(9)})
                  .integer,
              5);
    EXPECT_EQ(callNative(runtime, "inventoryweapongetammoamount",
                         {Value::fromString("player"), Value::fromInteger(9)})
                  .integer,
              12);
    // The returned total is loaded plus reserve: 12 + 5 = 17. Another owner or an unknown weapon
    // code gives 0.
    EXPECT_EQ(callNative(runtime, "returnammoofinventoryweapon",
                         {Value::fromString("player"), Value::fromInteger(9)})
                  .integer,
              17);
    EXPECT_EQ(callNative(runtime, "returnammoofinventoryweapon",
                         {Value::fromString("hunter01"), Value::fromInteger(9)})
                  .integer,
              0);
    EXPECT_EQ(callNative(runtime, "returnammoofinventoryweapon",
                         {Value::fromString("player"), Value::fromInteger(77)})
                  .integer,
              0);

    // The shotgun loads one round at a time: a full clip reports no reload; with room and a reserve the
    // reload is possible without moving a round, and each single round plays the reload sound.
    runtime.heldItem = armed.shotgun;
    armed.firearm("shotgun").reloadLoop = {0.5f, 1.0f};
    // The clip is still full, so even with 6 in reserve reloadHeldWeapon reports false.
    runtime.ammo.addReserve(armed.firearm("shotgun"), "shotgun", 6);
    EXPECT_FALSE(runtime.reloadHeldWeapon());
    runtime.ammo.useRound("shotgun");
    // Draining both queues here means the counts below see only what the reload produces.
    runtime.takeSoundRequests();
    runtime.gunfire.clear();
    EXPECT_TRUE(runtime.reloadHeldWeapon());
    EXPECT_EQ(runtime.ammo.loaded("shotgun"), 5);
    ASSERT_EQ(runtime.gunfire.size(), 1u);
    EXPECT_TRUE(runtime.gunfire[0].reload);
    EXPECT_EQ(runtime.gunfire[0].shooter, nullptr);
    // While the reload runs, the first call loads one round (5 to 6) and returns true. With the
    // clip full again, the second call returns false.
    EXPECT_TRUE(runtime.useHeldRound());
    EXPECT_FALSE(runtime.useHeldRound());
    EXPECT_EQ(runtime.ammo.loaded("shotgun"), 6);
    const auto sounds = runtime.takeSoundRequests();
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[1].name, "SFX_WEAPON_RELOAD_METAL");
    EXPECT_FLOAT_EQ(sounds[1].priority, 0.7f);
}

// The player stands 5 m in front of hunter01 (which faces -Z from where it was placed) and aims at it.
struct Range : ArmedLevel {
    Game::Hunter* target = nullptr;
    Math::Vector3 feet;
    Range() {
        target = runtime->hunters[0].get();
        // The player stands 5 m from the target toward -Z, which is where the hunter faces.
        feet = target->feet() + Math::Vector3{0, 0, -5};
        runtime->giveItem("Revolver_(CT)");
        // Giving the revolver may queue events, so both queues are emptied before any test shot.
        runtime->gunfire.clear();
        runtime->takeSoundRequests();
    }
    // The eye is 1.2 m above the feet, the same height as the chest point the tests aim at, so
    // those shots fly level.
    Math::Vector3 eye() const { return feet + Math::Vector3{0, 1.2f, 0}; }
    bool shootAt(const Math::Vector3& point) {
        return runtime->playerShot(eye(), Math::normalize(point - eye()), feet);
    }
};

TEST(PlayerShot, RoundsHitsAndTracers) {
    Range range;
    Game::LevelRuntime& runtime = *range.runtime;
    const Math::Vector3 chest = range.target->feet() + Math::Vector3{0, 1.2f, 0};
    EXPECT_TRUE(range.shootAt(chest));
    EXPECT_FLOAT_EQ(range.target->health, 70.0f); // DAMAGE 30 on the torso
    // One shot spends one round of the 12.
    EXPECT_EQ(runtime.ammo.loaded("6shooter"), 11);
    // The member itself: the test level has no music row, so ambienceState() sets the state up again.
    EXPECT_EQ(runtime.ambience.gunfireTicks, 300.0f);
    ASSERT_EQ(runtime.gunfire.size(), 1u);
    ASSERT_EQ(runtime.gunfire[0].tracers.size(), 1u);
    const Game::ShotTracer& tracer = runtime.gunfire[0].tracers[0];
    EXPECT_TRUE(tracer.endsOnBody);
    // The eye is 5 m from the hunter's chest line, and the tracer stops 0.3 m short of it, on the
    // body.
    EXPECT_NEAR(Math::length(tracer.to - tracer.from), 4.7f, 1e-3f);
    const auto sounds = runtime.takeSoundRequests();
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds[0].eventCode, 11);
    EXPECT_EQ(sounds[0].weaponKind, 9);
    // The shot's sound sits 1.4 m above the player's feet, not at the 1.2 m eye.
    EXPECT_EQ(sounds[0].position, range.feet + Math::Vector3(0, 1.4f, 0));

    // Lying is hit; being executed and dead are not.
    struct Case {
        Game::HunterState state;
        bool hurt;
    };
    for (const Case c : {Case{Game::HunterState::Lying, true}, Case{Game::HunterState::BeingExecuted, false},
                         Case{Game::HunterState::Dead, false}}) {
        range.target->state = c.state;
        // Health is reset in each case so that any drop below 100 shows the hit landed in that
        // state.
        range.target->health = 100;
        range.shootAt(chest);
        EXPECT_EQ(range.target->health < 100, c.hurt) << int(c.state);
    }

    // A miss into the sky ends at SIZE without an impact.
    runtime.gunfire.clear();
    runtime.takeSoundRequests();
    range.shootAt(range.eye() + Math::Vector3{0, 10, 0});
    ASSERT_EQ(runtime.gunfire.size(), 1u);
    EXPECT_FALSE(runtime.gunfire[0].tracers[0].endsOnBody);
    // The tracer runs the full 50 m along the aimed direction.
    EXPECT_NEAR(Math::length(runtime.gunfire[0].tracers[0].to - range.eye()), 50.0f, 1e-3f);
    EXPECT_EQ(runtime.takeSoundRequests().size(), 1u); // the shot's sound event only

    // An empty clip: only the code-12 event.
    runtime.ammo.setTotal(range.firearm("6shooter"), "6shooter", 0);
    runtime.gunfire.clear();
    EXPECT_FALSE(range.shootAt(chest));
    EXPECT_TRUE(runtime.gunfire.empty());
    const auto empty = runtime.takeSoundRequests();
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].eventCode, 12);

    runtime.heldItem = nullptr;
    // With no held item, there is no shot at all.
    EXPECT_FALSE(range.shootAt(chest));
}

TEST(PlayerShot, ADeathRunsOnDeathInTheNextFrame) {
    Range range;
    Game::LevelRuntime& runtime = *range.runtime;
    // One update first gives the runtime the player's snapshot before any shooting.
    range.level.update(0.1f, TestLevel::playerAt(range.feet, 1.0f));
    const Math::Vector3 chest = range.target->feet() + Math::Vector3{0, 1.2f, 0};
    // Each hit takes 30, so the fourth shot ends the 10 left and kills.
    for (float health : {70.0f, 40.0f, 10.0f}) {
        range.shootAt(chest);
        EXPECT_FLOAT_EQ(range.target->health, health);
    }
    range.shootAt(chest);
    EXPECT_EQ(range.target->state, Game::HunterState::Dead);
    EXPECT_EQ(runtime.pendingKills, 1);
    // The kill is only counted as pending, and the level script's deaths counter rises on the
    // following update.
    EXPECT_EQ(range.level.levelInteger("deaths"), 0);
    range.level.update(0.1f, TestLevel::playerAt(range.feet, 1.0f));
    EXPECT_EQ(range.level.levelInteger("deaths"), 1);
}

TEST(PlayerShot, TheNearerOfTwoAndTheShotgunsPellets) {
    Range range;
    Game::LevelRuntime& runtime = *range.runtime;
    // A second hunter 2 m behind hunter01 on the line of fire.
    Assets::InstRecord behind{"Test_BodM1", "hunter02", "Hunter_Inst", {8, 0, 0}, {0, 0, 0, 1}, {}, 50};
    // Spawn output is captured and discarded so it does not clutter the test log.
    testing::internal::CaptureStderr();
    const uint32_t handle = runtime.spawnHunter(behind);
    testing::internal::GetCapturedStderr();
    Game::Hunter& far = *runtime.entity(handle)->hunter;
    // The second hunter stands 2 m further along +Z, straight behind the first on the line of
    // fire.
    far.position = range.target->position + Math::Vector3{0, 0, 2};
    range.shootAt(range.target->feet() + Math::Vector3{0, 1.2f, 0});
    // Only the nearer hunter is hurt; the shot does not pass through to the second.
    EXPECT_FLOAT_EQ(range.target->health, 70.0f);
    EXPECT_FLOAT_EQ(far.health, 100.0f);

    // Eight pellets into the floor: one gunfire event, eight tracers, one impact sound.
    runtime.giveItem("Shotgun_(CT)");
    runtime.gunfire.clear();
    runtime.takeSoundRequests();
    // The shotgun is now held and aims at the floor 3 m ahead of the player's feet.
    EXPECT_TRUE(range.shootAt(range.feet + Math::Vector3{0, 0, -3}));
    ASSERT_EQ(runtime.gunfire.size(), 1u);
    EXPECT_EQ(runtime.gunfire[0].tracers.size(), 8u);
    const auto sounds = runtime.takeSoundRequests();
    // Eight pellets hit the floor but only one impact sound (event code 0) is queued.
    EXPECT_EQ(std::count_if(sounds.begin(), sounds.end(),
                            [](const Game::QueuedSound& s) { return s.eventCode == 0; }),
              1);
}

// Each pellet chooses the hunters it may hit: with no spread, the first pellet kills hunter01 and the
// later ones pass where it stands and reach the shootable crate behind it.
TEST(PlayerShot, LaterPelletsPassAHunterAnEarlierOneKilled) {
    Range range;
    Game::LevelRuntime& runtime = *range.runtime;
    runtime.giveItem("Shotgun_(CT)");
    // With no spread, every pellet follows the same line.
    range.firearm("shotgun").shotSpread = 0.0f;
    const uint32_t crate = runtime.findEntity("crate01");
    ASSERT_NE(crate, 0u);
    // The crate sits 1.5 m behind the hunter and 0.8 m up, so the line through the chest reaches
    // it.
    runtime.entity(crate)->position = range.target->feet() + Math::Vector3{0, 0.8f, 1.5f};
    // A health of 1 makes the first pellet lethal.
    range.target->health = 1.0f;
    runtime.gunfire.clear();
    const Math::Vector3 chest = range.target->feet() + Math::Vector3{0, 1.2f, 0};
    const std::string lines = range.captured([&] { range.shootAt(chest); });
    EXPECT_EQ(range.target->state, Game::HunterState::Dead);
    EXPECT_NE(lines.find("[gun] crate01 is shot\n"), std::string::npos) << lines;
    ASSERT_EQ(runtime.gunfire.size(), 1u);
    ASSERT_EQ(runtime.gunfire[0].tracers.size(), 8u);
    EXPECT_TRUE(runtime.gunfire[0].tracers[0].endsOnBody);
    EXPECT_FALSE(runtime.gunfire[0].tracers[1].endsOnBody);
}

TEST(PlayerShot, ShotObjectsOnceAndTheQuietRifle) {
    Range range;
    Game::LevelRuntime& runtime = *range.runtime;
    const uint32_t crate = runtime.findEntity("crate01");
    ASSERT_NE(crate, 0u);
    const Math::Vector3 box = runtime.entity(crate)->position + Math::Vector3{0, 0.4f, 0};
    // The player stands 4 m behind the crate on +Z, so the eye is 0.8 m above the aim point and
    // the shot angles down.
    range.feet = box + Math::Vector3{0, -0.4f, 4};
    EXPECT_EQ(range.captured([&] { range.shootAt(box); }), "[gun] crate01 is shot\n");
    // A second shot at a spent object logs nothing; spentObjects keeps its name.
    EXPECT_EQ(range.captured([&] { range.shootAt(box); }), "");
    EXPECT_TRUE(runtime.spentObjects.count("crate01"));
    range.level.update(0.1f);
    // After one update, the level variable "shots" reads 1.
    EXPECT_EQ(runtime.scripts.getLevelVar("shots").integer, 1);

    // A player shot normally sets gunfireTicks to 300. A TRANQRIFLE family shot leaves it at 5.
    runtime.ambience.gunfireTicks = 5;
    range.firearm("6shooter").familyCode = "TRANQRIFLE";
    range.shootAt(box + Math::Vector3{0, 5, 0});
    EXPECT_EQ(runtime.ambience.gunfireTicks, 5.0f);
}

TEST(HunterAttacks, BlowsShotsAndReloads) {
    ArmedLevel armed;
    Game::LevelRuntime& runtime = *armed.runtime;
    Game::Hunter& hunter = *runtime.hunters[0];
    runtime.playerSnapshot = TestLevel::playerAt({0, 0, 0}, 1.0f);
    // The player blocks with a factor of 0.5 on the first block damage.
    runtime.playerSnapshot.blocking = 1;
    runtime.playerSnapshot.blockDamage1 = 0.5f;
    runtime.playerHealth = 100;

    // A quick blow from the front on a blocker.
    runtime.hunterMeleeHitsPlayer(10, {0, 0, -1}, false, "Punch", 1);
    EXPECT_EQ(runtime.blockReaction, 1);
    // The blocked 10-point punch costs half: 100 - 10 × 0.5 = 95.
    EXPECT_FLOAT_EQ(runtime.playerHealth, 95);
    auto sounds = runtime.takeSoundRequests();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].name, "SFX_WEAPON_MELEE_COLLISION_FIST");
    EXPECT_EQ(sounds[0].position, Math::Vector3(0, 1.4f, 0));
    EXPECT_FALSE(runtime.meleeHitSource.pending);

    // A hard blow from behind: the reaction clip, the hit source and a knock-down.
    runtime.hunterMeleeHitsPlayer(10, {0, 0, 1}, true, "Swing", 2);
    // A blow from behind picks the backward damage clip named after the attack.
    EXPECT_EQ(runtime.damageClip, "Damage_Melee_Bkw_Swing");
    EXPECT_TRUE(runtime.meleeHitSource.take().pending);
    EXPECT_TRUE(runtime.knockDown.pending);
    EXPECT_EQ(runtime.knockDown.value.clip, "Swing");
    sounds = runtime.takeSoundRequests();
    ASSERT_EQ(sounds.size(), 2u); // the blow and the player's pain
    // A hard blow's sound sits at 1.6 m, higher than the 1.4 m of the quick punch.
    EXPECT_EQ(sounds[0].position, Math::Vector3(0, 1.6f, 0));
    EXPECT_EQ(sounds[1].name, "SFX_GENERIC_PLAYER_PAIN_LOW");
    runtime.hunterMeleeHitsPlayer(5, {3, 0, 4}, false, "Obstruct", 1);
    ASSERT_TRUE(runtime.pushAway.pending);
    // The direction (3, 0, 4) has length 5. The push is 0.6 m the opposite way: -0.6 × (0.6, 0.8)
    // = (-0.36, -0.48).
    EXPECT_NEAR(runtime.pushAway.value.x, -0.36f, 1e-5f);
    EXPECT_NEAR(runtime.pushAway.value.z, -0.48f, 1e-5f);

    // An empty-handed hunter's hit: from 1.4 m above its feet, weapon kind 0.
    runtime.takeSoundRequests();
    runtime.playerSnapshot.blocking = 0;
    const float health = runtime.playerHealth;
    runtime.hunterFires(hunter, 12, armed.firearm("6shooter"), true);
    EXPECT_FLOAT_EQ(runtime.playerHealth, health - 12);
    EXPECT_TRUE(runtime.shotAtPlayer.pending);
    // The pending shot source is the hunter's feet, not its muzzle height.
    EXPECT_EQ(runtime.shotAtPlayer.value, hunter.feet());
    ASSERT_EQ(runtime.gunfire.size(), 1u);
    const Game::ShotTracer& tracer = runtime.gunfire[0].tracers.at(0);
    EXPECT_EQ(tracer.from, hunter.feet() + Math::Vector3(0, 1.4f, 0));
    // The player snapshot stands at the origin, so the tracer ends 1.2 m up on the player's body.
    EXPECT_EQ(tracer.to, Math::Vector3(0, 1.2f, 0));
    EXPECT_TRUE(tracer.endsOnBody);
    sounds = runtime.takeSoundRequests();
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0].eventCode, 11);
    EXPECT_EQ(sounds[0].weaponKind, 0);
    EXPECT_EQ(sounds[1].name, "SFX_WEAPON_BULLET_HIT_PED");

    // A dead player: the event, the tracer, no sound, no damage.
    runtime.playerHealth = 0;
    runtime.gunfire.clear();
    runtime.hunterFires(hunter, 12, armed.firearm("6shooter"), false);
    EXPECT_EQ(runtime.gunfire.size(), 1u);
    sounds = runtime.takeSoundRequests();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].eventCode, 11);
    EXPECT_EQ(runtime.playerHealth, 0.0f);
    runtime.hunterMeleeHitsPlayer(10, {0, 0, -1}, true, "Swing", 2); // no blow lands on the dead
    EXPECT_TRUE(runtime.takeSoundRequests().empty());

    // The rifle of the quiet family leaves the gunfire hush; a reload appends a reload event.
    runtime.ambience.gunfireTicks = 7;
    armed.firearm("6shooter").familyCode = "TRANQRIFLE";
    runtime.hunterFires(hunter, 12, armed.firearm("6shooter"), false);
    EXPECT_EQ(runtime.ambience.gunfireTicks, 7.0f);
    runtime.gunfire.clear();
    // A hunter's reload names that hunter as the shooter, while the player's reload earlier had a
    // null shooter.
    runtime.world().reloadGun(hunter);
    ASSERT_EQ(runtime.gunfire.size(), 1u);
    EXPECT_TRUE(runtime.gunfire[0].reload);
    EXPECT_EQ(runtime.gunfire[0].shooter, &hunter);
}

} // namespace
