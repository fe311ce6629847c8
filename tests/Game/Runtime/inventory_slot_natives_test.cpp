/*
 * Drives the inventory script natives through a loaded test level and checks their answers, their
 * stderr logs and the runtime state they change. InventoryLevel loads object instances and native
 * files, then sets the player's carried list directly, so each test starts from four known items.
 * Its helpers call a native and either check the kind of value it returns or capture what it
 * writes to stderr. The first three tests work on the player's list in LevelRuntime. The last
 * works on a spawned hunter that carries its own two items, so the same natives are shown
 * answering for both kinds of owner.
 */
#include "Game/Characters/character.h"
#include "Game/Runtime/level_runtime.h"
#include "tests/support/native_values.h"
#include "tests/support/sample_character.h"
#include "tests/support/test_level.h"

#include <gtest/gtest.h>

namespace {

using Game::EntityType;
using Game::Script::Value;
using Game::Script::ValueKind;
using TestSupport::TestLevel;

// The test level with the knife, key, shotgun and brick carried in that order, the pistol picked up
// from glock01 among the world-object tests' items.
struct InventoryLevel : TestLevel {
    // The files must be added before load(), because the entity types looked up below come from
    // them. The inventory is assigned after load() and replaces whatever loading set.
    InventoryLevel() {
        TestSupport::addObjectInstances(files);
        TestSupport::addNativeFiles(files);
        load();
        knife = type("Knife_(CT)");
        key = type("Key_(CT)");
        shotgun = type("Shotgun_(CT)");
        brick = type("Brick_(CT)");
        // Vector order is the carried order the tests depend on. The slot numbers the natives
        // report are not these vector indices: the knife, at index 0, answers slot 3.
        runtime->inventory = {knife, key, shotgun, brick};
    }
    // Null when the loaded files define no type of that name, which is why the first test asserts
    // all four were found.
    const EntityType* type(const char* name) { return runtime->entityTypes.find(name); }
    Value player() { return Value::fromEntity(runtime->playerHandle); }
    // A non-integer answer fails the test through EXPECT_EQ but still returns its integer field,
    // so the caller's own check reports a second mismatch instead of the test stopping.
    int64_t integer(const std::string& native, std::vector<Value> args) {
        const Value answer = callNative(native, std::move(args));
        EXPECT_EQ(answer.kind, ValueKind::Integer) << native;
        return answer.integer;
    }
    // Booleans carry their truth in the integer field, and any nonzero value counts as true.
    bool truth(const std::string& native, std::vector<Value> args) {
        const Value answer = callNative(native, std::move(args));
        EXPECT_EQ(answer.kind, ValueKind::Boolean) << native;
        return answer.integer != 0;
    }
    // Returns only what the native wrote to stderr and discards its result; an empty string means
    // nothing was logged.
    std::string log(const std::string& native, std::vector<Value> args) {
        testing::internal::CaptureStderr();
        callNative(native, std::move(args));
        return testing::internal::GetCapturedStderr();
    }
    const EntityType* knife = nullptr;
    const EntityType* key = nullptr;
    const EntityType* shotgun = nullptr;
    const EntityType* brick = nullptr;
};

using TestSupport::NativeValues::I;

Value text(const char* t) {
    return Value::fromString(t);
}

TEST(InventorySlotNatives, SlotsNumbersAndNames) {
    InventoryLevel level;
    ASSERT_TRUE(level.knife && level.key && level.shotgun && level.brick);
    ASSERT_NE(level.runtime->playerHandle, 0u);
    struct Case {
        const EntityType* item;
        int32_t number;
        int64_t slot;
    };
    // Each item's type number is checked before its slot, so a wrong slot can be told apart from a
    // wrong number fed to the native.
    for (const Case c :
         {Case{level.knife, 18, 3}, {level.key, 70, 6}, {level.shotgun, 44, 1}, {level.brick, 56, 7}}) {
        EXPECT_EQ(c.item->number, c.number) << c.item->name;
        EXPECT_EQ(level.integer("getindexfrominventoryitemtype", {level.player(), I(c.number)}), c.slot)
            << c.item->name;
    }
    // A type number nobody carries, an entity other than the player (crate01) and a name that
    // resolves to no entity all give -1 rather than an error.
    EXPECT_EQ(level.integer("getindexfrominventoryitemtype", {level.player(), I(99)}), -1);
    EXPECT_EQ(level.integer("getindexfrominventoryitemtype", {text("crate01"), I(44)}), -1);
    EXPECT_EQ(level.integer("getindexfrominventoryitemtype", {text("nobody"), I(44)}), -1);

    // The slot index, not a truth; type numbers compare in 64 bits.
    EXPECT_EQ(level.integer("isnameditemininventory", {I(0), I(44)}), 1);
    EXPECT_EQ(level.integer("isnameditemininventory", {I(0), I(99)}), -1);
    EXPECT_EQ(level.integer("isnameditemininventory", {I(0), I(44 + (int64_t(1) << 32))}), -1);

    // Names match whole and without regard to case: KNIFE_(ct) finds the knife at slot 3, the bare
    // word knife finds nothing, and an integer where a name belongs gives -1.
    EXPECT_EQ(level.integer("getindexfrominventoryitemname", {I(0), text("KNIFE_(ct)")}), 3);
    EXPECT_EQ(level.integer("getindexfrominventoryitemname", {I(0), text("knife")}), -1);
    EXPECT_EQ(level.integer("getindexfrominventoryitemname", {I(0), I(0)}), -1);
    // A carried item is answered with the player's own entity handle, not a separate item entity.
    // An uncarried type or a non-player owner gives Nil.
    const Value found = level.callNative("getinventoryitemfromname", {level.player(), text("shotgun_(CT)")});
    EXPECT_EQ(found.kind, ValueKind::Entity);
    EXPECT_EQ(found.integer, int64_t(level.runtime->playerHandle));
    EXPECT_EQ(level.callNative("getinventoryitemfromname", {level.player(), text("Pistol_(CT)")}).kind,
              ValueKind::Nil);
    EXPECT_EQ(level.callNative("getinventoryitemfromname", {text("crate01"), text("Knife_(CT)")}).kind,
              ValueKind::Nil);

    // Per the table: kinds 0 and 2 accept the knife, kind 1 accepts the shotgun, the key matches
    // no kind, and the empty slot 9 answers false.
    struct Weapon {
        int64_t slot, kind;
        bool answer;
    };
    // The knife (3) is a weapon but no firearm, the shotgun (1) a firearm, the key (6) no weapon.
    for (const Weapon w : {Weapon{3, 1, false},
                           {3, 0, true},
                           {3, 2, true},
                           {1, 1, true},
                           {1, 0, false},
                           {6, 0, false},
                           {6, 1, false},
                           {9, 0, false}})
        EXPECT_EQ(level.truth("hasplayerweapontypeatslot", {I(w.slot), I(w.kind)}), w.answer)
            << w.slot << " " << w.kind;
}

TEST(InventorySlotNatives, HoldingAndRemovingThePlayersItems) {
    InventoryLevel level;
    Game::LevelRuntime& rt = *level.runtime;
    // A selection only takes when the item in that slot is a weapon and weapon selection is
    // enabled. A refused selection leaves heldItem as it was, null here.
    level.callNative("setinventoryitemascurrent", {level.player(), I(6)});
    EXPECT_EQ(rt.heldItem, nullptr) << "the key is no weapon";
    rt.weaponSelectionDisabled = true;
    level.callNative("setinventoryitemascurrent", {level.player(), I(1)});
    EXPECT_EQ(rt.heldItem, nullptr) << "selection disabled";
    rt.weaponSelectionDisabled = false;
    level.callNative("setinventoryitemascurrent", {level.player(), I(1)});
    EXPECT_EQ(rt.heldItem, level.shotgun);
    // The current type is the held item's type number, 44 for the shotgun, and 0 once nothing is
    // held.
    EXPECT_EQ(level.integer("getcurrentinventoryitemtype", {level.player()}), 44);

    // Removing the held item logs its name, erases it from the carried list while keeping the rest
    // in order, and drops the player back to fists.
    EXPECT_EQ(level.log("removecurrentinventoryitem", {level.player()}),
              "[runtime] Shotgun_(CT) taken from the inventory\n");
    EXPECT_EQ(rt.heldItem, nullptr) << "fists";
    EXPECT_EQ(level.integer("getcurrentinventoryitemtype", {level.player()}), 0);
    EXPECT_EQ(level.log("removecurrentinventoryitem", {level.player()}), "") << "fists: nothing";
    EXPECT_EQ(rt.inventory, (std::vector<const EntityType*>{level.knife, level.key, level.brick}));

    // Without the key the brick moves up to slot 6, and slot 7 is empty.
    EXPECT_EQ(level.log("removeitemfrominventoryatslot", {text("crate01"), I(6)}), "") << "not the player";
    // The key still answers slot 6 after the shotgun's removal, the same slot the first test
    // found.
    EXPECT_EQ(level.log("removeitemfrominventoryatslot", {level.player(), I(6)}),
              "[runtime] Key_(CT) taken from the inventory\n");
    EXPECT_EQ(level.integer("getindexfrominventoryitemtype", {level.player(), I(56)}), 6);
    // Slot 7 now holds nothing, so this removal logs nothing and the list keeps its two items.
    EXPECT_EQ(level.log("removeitemfrominventoryatslot", {level.player(), I(7)}), "");
    EXPECT_EQ(rt.inventory, (std::vector<const EntityType*>{level.knife, level.brick}));
}

// The item of an entity: its placed instance's type, else its own name's, else the item picked up last.
TEST(InventorySlotNatives, RemovingTheItemOfAnEntity) {
    InventoryLevel level;
    Game::LevelRuntime& rt = *level.runtime;
    // The pistol is appended after the four fixture items and held. inventoryNames ties its type
    // name to the placed instance glock01; the knife gets an entry with no instance name.
    const EntityType* pistol = level.type("Pistol_(CT)");
    rt.inventory.push_back(pistol);
    rt.heldItem = pistol;
    rt.inventoryNames[pistol->name] = "glock01";
    rt.inventoryNames[level.knife->name] = "";
    // Instance names compare without regard to case. crate01 resolves to a placed instance whose
    // type is not carried, and nobody resolves to nothing while no item was picked up last.
    EXPECT_TRUE(level.truth("isitemininventory", {I(0), text("GLOCK01")}));
    EXPECT_FALSE(level.truth("isitemininventory", {I(0), text("crate01")}));
    EXPECT_FALSE(level.truth("isitemininventory", {I(0), text("nobody")}));
    // Found through its instance name, the pistol answers slot 2.
    EXPECT_EQ(level.integer("getindexfrominventoryitemname", {I(0), text("glock01")}), 2);

    // Removing the held item through its instance name also clears heldItem and its instance-name
    // entry, so that name no longer finds anything.
    EXPECT_EQ(level.log("removeitemfrominventory", {I(0), text("glock01")}),
              "[runtime] Pistol_(CT) taken from the inventory\n");
    EXPECT_EQ(rt.heldItem, nullptr);
    EXPECT_FALSE(rt.inventoryNames.contains(pistol->name));
    EXPECT_FALSE(level.truth("isitemininventory", {I(0), text("glock01")}));

    // An argument that resolves to nothing falls back on the last pick-up; nothing without one.
    EXPECT_EQ(level.log("removeitemfrominventory", {I(0), text("nobody")}), "");
    // Once a last pick-up is named, an unresolved argument removes that type. The next call finds
    // it gone and logs nothing.
    rt.lastPickedUpItem = "Brick_(CT)";
    EXPECT_EQ(level.log("removeitemfrominventory", {I(0), text("nobody")}),
              "[runtime] Brick_(CT) taken from the inventory\n");
    EXPECT_EQ(level.log("removeitemfrominventory", {I(0), text("nobody")}), "") << "no longer carried";
}

TEST(InventorySlotNatives, AHuntersTwoItems) {
    TestLevel level;
    // Two weapon types are added before load(), both drawing the same model: the bat with a
    // holster slot, the glock with a firearm entry.
    level.files.entityTypes.push_back({"M_B_Bat_(CT)",
                                       {{"CLASS", "EC_WEAPON"},
                                        {"MODEL", "revolver_gun"},
                                        {"HOLSTER_SLOT", "BACK"},
                                        {"COLLECTABLE_TYPE", "CT_BAT"}}});
    level.files.entityTypes.push_back({"Glock_(CT)",
                                       {{"CLASS", "EC_WEAPON"},
                                        {"MODEL", "revolver_gun"},
                                        {"WEAPON", "6shooter"},
                                        {"COLLECTABLE_TYPE", "CT_GLOCK"}}});
    level.files.constants += "ct_bat 34\n";
    // Items hang on bone 1075, so the hunter has the skinned figure as body.
    const auto figure = TestSupport::writeSampleFigure("Arm_BodM1");
    // The sample figure is appended to the model pak rather than replacing it, so the level's
    // other models still load.
    std::vector<uint8_t>& models = level.files.levelFiles["pak/modelspc.dff"];
    models.insert(models.end(), figure.begin(), figure.end());
    level.load();
    Game::LevelRuntime& rt = *level.runtime;
    const EntityType* bat = rt.entityTypes.find("M_B_Bat_(CT)");
    const EntityType* glock = rt.entityTypes.find("Glock_(CT)");
    ASSERT_TRUE(bat && glock);
    ASSERT_NE(bat->number, glock->number);
    // Spawning writes to stderr; the capture keeps that output out of the run and is thrown away.
    testing::internal::CaptureStderr();
    const uint32_t handle = rt.spawnHunter(
        {"Arm_BodM1", "armed", "Hunter_Inst", {2, 2, 0}, {0, 0, 0, 1}, {100, 0, 0, 0, 5, 0}, 900});
    testing::internal::GetCapturedStderr();
    ASSERT_NE(handle, 0u);
    Game::Hunter& hunter = *rt.entity(handle)->hunter;
    // The hunter starts out holding the bat, which takes slot 0; the glock answers slot 1.
    ASSERT_EQ(hunter.heldItemType, bat);
    const Value armed = Value::fromString("armed");
    // Returns each native's result together with its stderr, because the hunter's log lines are
    // checked alongside the answers.
    const auto call = [&](const std::string& native, std::vector<Value> args) {
        testing::internal::CaptureStderr();
        const Value answer = level.callNative(native, std::move(args));
        return std::make_pair(answer, testing::internal::GetCapturedStderr());
    };

    EXPECT_EQ(call("getindexfrominventoryitemtype", {armed, I(glock->number)}).first.integer, 1);
    EXPECT_EQ(call("getindexfrominventoryitemtype", {armed, I(bat->number)}).first.integer, 0);
    EXPECT_EQ(call("getindexfrominventoryitemtype", {armed, I(99)}).first.integer, -1);
    EXPECT_EQ(call("getcurrentinventoryitemtype", {armed}).first.integer, bat->number);

    // Choosing the item already held, and choosing slot 2 where the hunter has nothing, both log
    // nothing.
    EXPECT_EQ(call("setinventoryitemascurrent", {armed, I(0)}).second, "") << "already carried";
    EXPECT_EQ(call("setinventoryitemascurrent", {armed, I(2)}).second, "");
    // Equipping the glock writes the carry line among other output, so only a substring is looked
    // for. It also gives the hunter a firearm.
    const std::string equipped = call("setinventoryitemascurrent", {armed, I(1)}).second;
    EXPECT_NE(equipped.find("runtime: hunter armed carries Glock_(CT)\n"), std::string::npos) << equipped;
    EXPECT_EQ(hunter.heldItemType, glock);
    EXPECT_NE(hunter.firearm, nullptr);
    EXPECT_EQ(call("getcurrentinventoryitemtype", {armed}).first.integer, glock->number);
    // Like the player, the hunter answers a carried name with its own handle, case-insensitively.
    // Once the glock is held, the bat's name finds nothing.
    EXPECT_EQ(call("getinventoryitemfromname", {armed, text("GLOCK_(ct)")}).first.integer, int64_t(handle));
    EXPECT_EQ(call("getinventoryitemfromname", {armed, text("M_B_Bat_(CT)")}).first.kind, ValueKind::Nil);

    // The hunter's removal logs nothing, clears both the held type and the firearm, and takes the
    // model off bone 1075.
    EXPECT_EQ(call("removecurrentinventoryitem", {armed}).second, "");
    EXPECT_EQ(hunter.heldItemType, nullptr);
    EXPECT_EQ(hunter.firearm, nullptr);
    EXPECT_FALSE(hunter.character->character()->hasAttachment("revolver_gun", 1075));
    EXPECT_EQ(call("getcurrentinventoryitemtype", {armed}).first.integer, 0);
}

} // namespace
