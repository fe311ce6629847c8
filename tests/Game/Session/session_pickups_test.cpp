#include "Game/AI/ai_director.h"
#include "Game/AI/hunter.h"
#include "Game/Characters/character.h"
#include "Game/Session/cover_state.h"
#include "tests/Game/Session/traversal_fixture.h"
#include "tests/support/math_constants.h"
#include "tests/support/test_level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <numbers>

using SessionTests::TraversalSession;

namespace {

using SessionTests::kSpot;
using TestSupport::kPi;

struct PickupSession : TraversalSession {
    PickupSession() {
        standAt(kSpot, 0.1f);
        s.runtime->playerHealth = 100.0f;
    }
    const Game::EntityType* type(const char* name) const { return s.runtime->entityTypes.find(name); }
    bool hasAttachment(const std::string& name, int16_t bone) const {
        return s.player.hasAttachment(name, bone);
    }
};

TEST(SessionUseContext, ConditionsInOrder) {
    struct Row {
        const char* what;
        std::function<void(Game::GameSession&)> set;
        int32_t context;
    };
    const std::vector<Row> rows = {
        {"nothing", [](Game::GameSession&) {}, 9},
        {"dead", [](Game::GameSession& s) { s.runtime->playerHealth = 0.0f; }, 9},
        {"executing", [](Game::GameSession& s) { s.actions.executing = true; }, 9},
        {"grapple", [](Game::GameSession& s) { s.actions.grappleState = 1; }, 9},
        {"knocked down", [](Game::GameSession& s) { s.actions.knockDownState = 2; }, 9},
        {"ladder", [](Game::GameSession& s) { s.actions.ladderState = 3; }, 9},
        {"cover", [](Game::GameSession& s) { s.actions.inCover = true; }, 0},
        {"cover beats carrying",
         [](Game::GameSession& s) {
             s.actions.inCover = true;
             s.actions.bodyState = 2;
         },
         0},
        {"carrying", [](Game::GameSession& s) { s.actions.bodyState = 2; }, 1},
        {"picking up a body", [](Game::GameSession& s) { s.actions.bodyState = 1; }, 9},
        {"holding the can", [](Game::GameSession& s) { s.actions.gasCanState = 2; }, 1},
        {"picking up the can", [](Game::GameSession& s) { s.actions.gasCanState = 1; }, 9},
        {"action timer", [](Game::GameSession& s) { s.actionTimer = 0.2f; }, 9},
        {"in the air", [](Game::GameSession& s) { s.grounded = false; }, 9},
    };
    for (const Row& row : rows) {
        PickupSession f;
        row.set(f.s);
        EXPECT_EQ(f.s.useContext(), row.context) << row.what;
    }
}

// An ally in front offers to wait (3) only while it follows the player by its own follow state, else to
// follow (2), and the order toggles by that state; whether the scripts' director holds a record for it
// does not decide.
TEST(SessionUseContext, AnAllyOffersByItsOwnFollowState) {
    const struct {
        const char* what;
        bool record;
        bool recordFollows;
        int8_t followState; // -1: the ally has not chosen yet
        int32_t context;
    } cases[] = {{"no record, not chosen", false, false, -1, 2},
                 {"no record, following", false, false, 1, 3},
                 {"no record, waiting", false, false, 0, 2},
                 {"record says follow, waiting", true, true, 0, 2},
                 {"record says wait, following", true, false, 1, 3}};
    for (const auto& c : cases) {
        PickupSession f;
        Game::LevelRuntime& level = *f.s.runtime;
        const float yaw = 0.1f;
        const Math::Vector3 ahead = kSpot + Math::Vector3{-std::sin(yaw), 0.0f, -std::cos(yaw)} * 2.0f;
        Game::Hunter& ally = TestSupport::addFakeHunter(level, "ally", ahead, 0.0f);
        ally.playerBuddy = true;
        ally.buddyAnnounced = c.followState;
        if (c.record)
            level.director.setBuddyMode("ally", c.recordFollows);
        EXPECT_EQ(f.s.useContext(), c.context) << c.what;
        // The order follows the same rule: an ally offered "come" is told to follow, one offered "wait"
        // to wait.
        const std::string log = f.logOf([&] { level.orderAlly(ally); });
        EXPECT_EQ(log,
                  std::string("[runtime] he orders ally ") + (c.context == 3 ? "to wait\n" : "to follow\n"))
            << c.what;
    }
}

TEST(SessionUseContext, UseablesBeatWallsAndWallsAreFound) {
    PickupSession f;
    Game::GameSession& s = f.s;
    // Facing the generator beside the gas can (runtime (-2, -1.5, -2.8)), 0.6 m from the north wall's
    // stand-in: a useable in reach wins over the wall.
    f.standAt({-2.0f, -1.5f, -2.2f}, 0.0f);
    EXPECT_EQ(s.useContext(), 5);
    s.actions.gasCanState = 2; // holding the can: the generator takes it
    EXPECT_EQ(s.useContext(), 5);
    s.actions.gasCanState = 0;
    // The room's north wall, 0.6 m ahead, far from useables.
    f.standAt({6.0f, -1.5f, -9.4f}, 0.0f);
    EXPECT_EQ(s.useContext(), 6);
    f.standAt({6.0f, -1.5f, -8.0f}, 0.0f);
    EXPECT_EQ(s.useContext(), 9);
}

TEST(SessionPickups, SoundByKindOfItem) {
    PickupSession f;
    const Game::TypeData& types = f.s.runtime->typeData;
    struct Row {
        bool weapon;
        const char* weaponName;
        const char* collectable;
        const char* sound;
    };
    for (const Row row : {Row{true, "Glock", "CT_GLOCK", "SFX_FRONTEND_PICKUP_GUN"},
                          Row{false, "", "CT_AMMO_SHOTGUN", "SFX_FRONTEND_PICKUP_GUN"},
                          Row{true, "Bottle", "CT_BOTTLE", "SFX_FRONTEND_PICKUP_MELEE"},
                          Row{true, "", "CT_AMMO_NAILS", "SFX_FRONTEND_PICKUP_GUN"},
                          Row{false, "", "CT_FIRST_AID", "SFX_FRONTEND_PICKUP_HEALTH"}}) {
        Game::EntityType item;
        item.isWeapon = row.weapon;
        item.weapon = row.weaponName;
        item.collectableType = row.collectable;
        EXPECT_STREQ(Game::pickupSound(item, types), row.sound) << row.collectable;
    }
}

TEST(SessionPickups, HolsterBonesAndPlacement) {
    struct Row {
        const char* slot;
        int16_t bone;
    };
    for (const Row row :
         {Row{"BELT_LEFT", 4444}, Row{"belt_left", 4444}, Row{"BELT_RIGHT", 5555}, Row{"BACK", 3333},
          Row{"Back", 3333}, Row{"BELT_REAR", -1}, Row{"", -1}, Row{"BACKPACK", -1}})
        EXPECT_EQ(Game::holsterBone(row.slot), row.bone) << row.slot;

    const Math::Vector3 t{0.1f, 0.2f, 0.3f};
    EXPECT_EQ(Game::holsterTransform(t, {0, 0, 0, 0}, false), Math::Matrix4::translation(t)); // length 0
    // A quarter turn about y, not normalised; inverted when the clump has bones of its own.
    const float h = std::sqrt(0.5f) * 2.0f;
    const Math::Vector3 x{1.0f, 0.0f, 0.0f};
    const Math::Vector3 turned = Game::holsterTransform({}, {0, h, 0, h}, false).transformDirection(x);
    const Math::Vector3 back = Game::holsterTransform({}, {0, h, 0, h}, true).transformDirection(x);
    EXPECT_NEAR(turned.z, -1.0f, 1e-5f);
    EXPECT_NEAR(back.z, 1.0f, 1e-5f);
    EXPECT_NEAR(Game::holsterTransform(t, {0, h, 0, h}, false).transformPoint({}).y, 0.2f, 1e-6f);
}

TEST(SessionPickups, FeedbackOnceWithTheSound) {
    PickupSession f;
    Game::GameSession& s = f.s;
    f.options.aiLog = true;
    testing::internal::CaptureStdout();
    f.assets.loadSfxBank(f.options.gameRoot);
    testing::internal::GetCapturedStdout();
    // The built constants give the pistol no type number; as run.sh's do, the pistol's is 40 here.
    const_cast<Game::EntityType*>(f.type("Glock_(CT)"))->number = 40;
    s.runtime->lastPickedUpItem = "Glock_(CT)";
    EXPECT_EQ(f.logOf([&] { s.updatePickups(); }), "[sound] SFX_FRONTEND_PICKUP_GUN\n");
    EXPECT_EQ(s.inventoryHud.message, "Pistol") << "the GLOCK text of the sample's table";
    EXPECT_TRUE(s.inventoryHud.flashActive);
    EXPECT_EQ(f.logOf([&] { s.updatePickups(); }), ""); // once
    // Without any model library the sound still plays and no model is attached.
    s.runtime->modelLibrary.reset();
    s.levelFolder = f.options.gameRoot + "no_such_level/";
    s.runtime->lastPickedUpItem = "Brick_(CT)";
    s.runtime->heldItem = f.type("Brick_(CT)");
    EXPECT_EQ(f.logOf([&] { s.updatePickups(); }), "[sound] SFX_FRONTEND_PICKUP_MELEE\n");
    EXPECT_TRUE(s.carriedModels.handItem.empty());
    EXPECT_EQ(s.carriedModelChanges, 0u);
}

TEST(SessionPickups, HandAndBeltFollowTheInventory) {
    PickupSession f;
    Game::GameSession& s = f.s;
    Game::LevelRuntime& level = *s.runtime;
    const Game::EntityType* glock = f.type("Glock_(CT)"); // BELT_RIGHT
    const Game::EntityType* blade = f.type("Blade_(CT)"); // BELT_REAR: never hangs
    const Game::EntityType* brick = f.type("Brick_(CT)");
    ASSERT_TRUE(glock && blade && brick);
    level.inventory = {glock, blade, brick};
    level.heldItem = brick;
    f.logOf([&] { s.updatePickups(); });
    EXPECT_EQ(s.carriedModels.handItem, "Brick_(CT)");
    EXPECT_TRUE(f.hasAttachment("Brick_(CT)", 1075));
    EXPECT_EQ(s.carriedModels.beltItems, std::vector<std::string>{"Glock_(CT)@BELT_RIGHT"});
    EXPECT_TRUE(f.hasAttachment("Glock_(CT)", 5555));
    // The same wanted lists change nothing.
    const uint32_t changes = s.carriedModelChanges;
    s.updatePickups();
    EXPECT_EQ(s.carriedModelChanges, changes);
    // Taking the pistol in hand takes it off the belt.
    level.heldItem = glock;
    f.logOf([&] { s.updatePickups(); });
    EXPECT_EQ(s.carriedModels.handItem, "Glock_(CT)");
    EXPECT_TRUE(s.carriedModels.beltItems.empty());
    EXPECT_FALSE(f.hasAttachment("Glock_(CT)", 5555));
    // An execution with its own weapon model empties the hand; the taken-up gas can fills it.
    s.actions.executing = true;
    s.executionWeaponModel = std::make_unique<Game::Character>();
    f.logOf([&] { s.updatePickups(); });
    EXPECT_TRUE(s.carriedModels.handItem.empty());
    s.actions.executing = false;
    s.executionWeaponModel.reset();
    s.gasCan.takenUp = true;
    f.logOf([&] { s.updatePickups(); });
    EXPECT_EQ(s.carriedModels.handItem, "Gas_Can");
    s.gasCan.takenUp = false;
    // Cycling the weapons many times leaves the scene as it was: detached meshes leave it.
    level.heldItem = nullptr;
    f.logOf([&] { s.updatePickups(); });
    const size_t entities = s.scene.entities.size();
    f.logOf([&] {
        for (int i = 0; i < 100; ++i) {
            level.heldItem = i % 2 ? glock : brick;
            s.updatePickups();
        }
        level.heldItem = nullptr;
        s.updatePickups();
    });
    EXPECT_EQ(s.scene.entities.size(), entities);
}

// Throwing the held throwing weapon: charge by holding ACTION1, release, recover.
struct ThrowSession : PickupSession {
    Game::EntityType brick;
    ThrowSession() {
        brick.name = "TestBrick";
        brick.isWeapon = true;
        brick.weapon = "Bottle";
        brick.model = "Brick_(CT)";
        s.runtime->heldItem = &brick;
    }
    // Holds ACTION1 for `hold` seconds in steps of `dt`, lets it go and returns the throw.
    const Game::ThrownItem* throwAfter(float hold, float dt = 0.05f) {
        s.eventPresses.throwCharging = s.eventPresses.throwChargeStarted = true;
        const size_t before = s.runtime->thrownItems.size();
        logOf([&] {
            Game::PlayerInput none;
            for (float t = 0.0f; t < hold; t += dt)
                s.updateThrow(dt, none);
            s.eventPresses.throwCharging = false;
            s.updateThrow(dt, none);
        });
        return s.runtime->thrownItems.size() == before + 1 ? &s.runtime->thrownItems.back() : nullptr;
    }
};

TEST(SessionThrow, TapAndFullChargeFromTheRightHand) {
    for (const bool full : {false, true}) {
        ThrowSession f;
        Game::GameSession& s = f.s;
        const Game::TypeData& tuning = s.runtime->typeData;
        const float yaw = 0.7f;
        s.motion.yaw = yaw;
        const Game::ThrownItem* item = f.throwAfter(full ? tuning.throwChargeTime + 0.2f : 0.0f);
        ASSERT_NE(item, nullptr);
        // A tap charges for its one frame of 0.05 s.
        const float t = full ? 1.0f : 0.05f / tuning.throwChargeTime;
        std::array<float, 3> v{};
        for (size_t i = 0; i < 3; ++i)
            v[i] = tuning.minThrowVelocity[i] + (tuning.maxThrowVelocity[i] - tuning.minThrowVelocity[i]) * t;
        Math::Vector3 forward, right;
        Game::forwardRightFromYaw(yaw, forward, right);
        const Math::Vector3 want = right * v[0] + forward * v[2] + Math::Vector3{0.0f, v[1], 0.0f};
        const float slack = 1e-3f;
        EXPECT_NEAR(item->velocity.x, want.x, slack);
        EXPECT_NEAR(item->velocity.y, want.y, slack);
        EXPECT_NEAR(item->velocity.z, want.z, slack);
        const Math::Vector3 from =
            s.playerFeet() + Math::Vector3{0.0f, 1.5f, 0.0f} + forward * 0.3f + right * 0.2f;
        EXPECT_NEAR(Math::length(item->position - from), 0.0f, 1e-4f);
        EXPECT_EQ(s.player.layerClipName(), "Throw_Fire_T");
        EXPECT_NEAR(s.combat.throwRecovery, 0.6f, 1e-4f);
    }
}

// Holding ACTION1 with the throwable, taking another weapon and letting go ends the charge there; taking
// the throwable again later throws nothing until the next press.
TEST(SessionThrow, AChargeEndsWithTheReleaseAfterAWeaponSwitch) {
    ThrowSession f;
    Game::GameSession& s = f.s;
    const size_t thrown = s.runtime->thrownItems.size();
    const auto frames = [&](int count) {
        f.logOf([&] {
            for (int i = 0; i < count; ++i) {
                Game::PlayerInput input;
                s.updateCombat(0.05f, input);
            }
        });
    };
    s.pressAction1();
    frames(3);
    ASSERT_TRUE(s.throwing.charging);
    EXPECT_EQ(s.player.layerClipName(), "Throw_Charge_T");

    s.runtime->heldItem = nullptr;
    s.releaseAction1();
    frames(3);
    EXPECT_FALSE(s.throwing.charging);
    EXPECT_NE(s.player.layerClipName(), "Throw_Charge_T");
    EXPECT_EQ(s.runtime->thrownItems.size(), thrown);

    s.runtime->heldItem = &f.brick;
    frames(30);
    EXPECT_FALSE(s.throwing.charging);
    EXPECT_EQ(s.runtime->thrownItems.size(), thrown);
}

TEST(SessionThrow, RecoveryStanceAndTheTestHook) {
    ThrowSession f;
    Game::GameSession& s = f.s;
    ASSERT_NE(f.throwAfter(0.1f), nullptr);
    // A press during the 0.6 s recovery waits for it to run out.
    EXPECT_EQ(f.throwAfter(0.0f, 0.1f), nullptr);
    const size_t thrown = s.runtime->thrownItems.size();
    Game::PlayerInput none;
    f.logOf([&] {
        for (int i = 0; i < 3; ++i)
            s.updateThrow(0.1f, none);
    });
    EXPECT_EQ(s.runtime->thrownItems.size(), thrown);
    f.logOf([&] {
        for (int i = 0; i < 3; ++i)
            s.updateThrow(0.1f, none);
    });
    EXPECT_EQ(s.runtime->thrownItems.size(), thrown + 1);
    // In the throw stance the follow-through is the stance's own clip.
    s.combat.throwRecovery = 0.0f;
    s.throwStance = true;
    ASSERT_NE(f.throwAfter(0.1f), nullptr);
    EXPECT_EQ(s.player.currentClipName(), "Throw_Stance_Fire");
    EXPECT_NEAR(s.actionTimer, 0.6f, 1e-4f);

    // The hook presses once after its delay.
    ThrowSession h;
    setenv("TAVOMIRE_THROW", "0.2", 1);
    Game::SessionTestHooks::reset();
    std::string log = h.logOf([&] {
        Game::PlayerInput input;
        for (int i = 0; i < 10; ++i)
            h.s.updateThrow(0.05f, input);
    });
    unsetenv("TAVOMIRE_THROW");
    EXPECT_TRUE(log.starts_with("session: test: throw\n")) << log;
    EXPECT_EQ(log.find("session: test: throw", 1), std::string::npos) << log; // once
    EXPECT_NE(log.find("[runtime] threw TestBrick at ("), std::string::npos) << log;
}

} // namespace
