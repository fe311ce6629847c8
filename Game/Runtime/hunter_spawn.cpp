// Hunters of the level: spawning from placed instances, skins and the items in their hands.
#include "Game/AI/melee_profile.h"
#include "Game/Characters/bone_ids.h"
#include "Game/Characters/character_body.h"
#include "Game/Characters/dff_library.h"
#include "Game/Runtime/hunter_spawn_rules.h"
#include "Game/Runtime/level_runtime.h"
#include "Game/Runtime/test_switches.h"
#include "Game/Script/value.h"
#include "Game/World/collision_world.h"
#include "Game/World/level_world.h"
#include "Renderer/scene.h"

#include <iostream>

namespace Game {

// The result is the entity handle, or 0 when the model library cannot be opened or the body fails
// to load.
uint32_t LevelRuntime::spawnHunter(const Assets::InstRecord& instance) {
    if (!modelLibrary && !openModelLibrary()) {
        std::cerr << "runtime: cannot read " << setup.levelFolder << "pak/modelspc.dff\n";
        return 0;
    }
    // Without a level scene, hunters render into a private scene that is created once and then
    // reused.
    if (!scene && !hunterScene)
        hunterScene = std::make_shared<Renderer::Scene>();
    Renderer::Scene& target = scene ? *scene : *hunterScene;
    Renderer::TextureStore* textures = levelWorld ? &levelWorld->textures : &itemTextures;

    const HunterType record = typeData.hunterType(instance.typeName);
    const std::string body = record.model.empty() ? instance.typeName : record.model;
    auto character = std::make_shared<Character>();
    Character::LoadOptions options;
    options.modelPath = modelLibrary->path;
    options.library = modelLibrary.get();
    options.clumpName = body;
    options.textures = textures;
    if (!character->load(options, target))
        return 0;

    std::string head = record.headModel;
    // A head is attached only when the type names one, or when the type names neither head nor
    // model and the body name contains Bod; in that case hunterHeadName derives the head from the
    // body.
    if (head.empty() && record.model.empty() && body.size() > 2 && body.find("Bod") != std::string::npos)
        head = hunterHeadName(body);
    if (!head.empty())
        character->attach(*modelLibrary, head, kHeadBone, target, textures, nullptr);

    character->addAnimations(setup.animations);
    if (auto block = animationBlocks.find(Script::toLower(instance.typeName)); block != animationBlocks.end())
        character->preferredBlock = block->second;

    const Math::Vector3 feet =
        levelWorld ? levelWorld->placedPosition(instance)
                   : Math::Vector3{instance.position[0], instance.position[2], -instance.position[1]};
    // The first parameter overrides the type's hit points only when it is at least 1. For example,
    // params[0] = 0 keeps record.hitPoints.
    const float health =
        !instance.params.empty() && instance.params[0] >= 1 ? float(instance.params[0]) : record.hitPoints;
    HunterBodySize size;
    if (collision) {
        size.centreHeight = collision->bodyCentreHeight;
        size.radius = collision->bodyRadius;
    }
    hunters.push_back(std::make_unique<Hunter>(
        Script::toLower(instance.name), std::make_unique<CharacterBody>(character), feet,
        hunterSpawnHeading(instance.rotation), record, health, hunterSizeLetter(body), size));
    Hunter& hunter = *hunters.back();
    // These side maps are keyed by hunter address. That address stays stable because each hunter
    // sits in its own unique_ptr, even when the vector grows.
    hunterModels[&hunter] = body;
    hunter.bodyClass = hunterBodyFamily(body);
    hunter.meleeTraits = hunterModelNumber(body);

    uint32_t variant = 0;
    // When the body has skins, a variant is drawn from their count. Otherwise one number is still
    // drawn, so the generator advances either way.
    if (auto skins = typeData.skinTextures.find(Script::toLower(body)); skins != typeData.skinTextures.end())
        variant = drawSkinVariant(uint32_t(std::min<size_t>(skins->second.size(), UINT32_MAX - 1)), random);
    else
        random();
    setHunterSkin(hunter, body, int32_t(std::min<uint32_t>(variant, INT32_MAX)));

    hunter.voice = TypeData::hunterVoiceName(record.voice, int(hunters.size()));
    hunterCharacterTypes[&hunter] = record.voice;
    // The log shows variant 0 as A, capped at Z.
    std::cerr << "runtime: hunter " << hunter.name << " " << body << " skin "
              << char('A' + std::min(variant, 25u)) << " voice "
              << (hunter.voice.empty() ? "none" : hunter.voice) << "\n";

    // params[4] and params[5] choose the melee weapon and the gun. Both are kept in hunterWeapons
    // even though only one goes in the hand.
    const char* meleeName = instance.params.size() >= 5 ? hunterMeleeWeaponName(instance.params[4]) : nullptr;
    const char* gunName = instance.params.size() >= 6 ? hunterGunName(instance.params[5]) : nullptr;
    const EntityType* melee = meleeName ? entityTypes.find(meleeName) : nullptr;
    hunterWeapons[&hunter] = {melee, gunName ? entityTypes.find(gunName) : nullptr};
    std::string inHand;
    // The test switch overrides the choice. Otherwise a found melee weapon is preferred over the
    // gun, and a name that finds no type leaves equipHunter with nothing to do.
    if (const auto& forced = TestSwitches::value("TAVOMIRE_HUNTER_WEAPON"))
        inHand = *forced;
    else if (melee)
        inHand = meleeName;
    else if (gunName)
        inHand = gunName;
    if (!inHand.empty())
        equipHunter(hunter, entityTypes.find(inHand));

    // An entity already registered under the hunter's name is reused and rewritten as this hunter;
    // otherwise a new one is added.
    uint32_t handle = findEntity(hunter.name);
    if (!handle)
        handle = addEntity(hunter.name, EntityKind::Hunter, feet);
    EntityRecord& entry = *entity(handle);
    entry.kind = EntityKind::Hunter;
    entry.hunter = &hunter;
    entry.instanceId = instance.id;
    return handle;
}

void LevelRuntime::setHunterSkin(Hunter& hunter, const std::string& bodyModel, int32_t variant) {
    Character* character = hunterCharacter(hunter);
    if (!character)
        return;
    const std::vector<TextureSwap> pairs = hunterSkinSwaps(typeData, bodyModel, variant);
    // Textures are swapped only when the skin rules yield at least one pair.
    if (!pairs.empty())
        swapModelTextures(*character, levelWorld ? levelWorld->textures : itemTextures, pairs);
}

void LevelRuntime::equipHunter(Hunter& hunter, const EntityType* item) {
    if (!item || !modelLibrary)
        return;
    Character* character = hunterCharacter(hunter);
    if (!character)
        return;
    // The previous item's model comes off the weapon bone before the new one is attached.
    if (hunter.heldItemType)
        character->detach(hunter.heldItemType->model, kWeaponBone);
    Renderer::Scene* target = scene ? scene : hunterScene.get();
    if (!target || !character->attach(*modelLibrary, item->model, kWeaponBone, *target,
                                      levelWorld ? &levelWorld->textures : &itemTextures, nullptr))
        return;
    auto melee = typeData.meleeWeapons.find(Script::toLower(item->weapon));
    hunter.meleeWeapon = melee != typeData.meleeWeapons.end() ? &melee->second : nullptr;
    hunter.heldItemType = item;
    hunter.firearm = typeData.findFirearm(item->weapon);
    // A firearm starts with a full clip; any other item holds 0 rounds.
    hunter.roundsInClip = hunter.firearm ? hunter.firearm->clipAmmo : 0;
    std::cerr << "runtime: hunter " << hunter.name << " carries " << item->name << "\n";
}

void LevelRuntime::unequipHunter(Hunter& hunter) {
    if (hunter.heldItemType)
        if (Character* character = hunterCharacter(hunter))
            character->detach(hunter.heldItemType->model, kWeaponBone);
    // The held-weapon fields are cleared even when no character is found.
    hunter.firearm = nullptr;
    hunter.roundsInClip = 0;
    hunter.heldItemType = nullptr;
    hunter.meleeWeapon = nullptr;
}

int32_t LevelRuntime::inventorySlotIndex(const EntityType* item) const {
    // An item with a positive holster slot uses that slot. Other items are numbered from 6 in
    // inventory order, counting only non-holstered items before them. For example, in [pistol
    // (holster 2), bottle, brick] the brick gets 7.
    if (!item || !carries(item))
        return -1;
    if (const int32_t holster = EntityTypes::holsterSlot(item->holsterSlotName); holster > 0)
        return holster;
    int32_t before = 0;
    for (const EntityType* other : inventory) {
        if (other == item)
            break;
        before += EntityTypes::holsterSlot(other->holsterSlotName) <= 0;
    }
    return 6 + before;
}

const EntityType* LevelRuntime::inventoryItemAtSlot(int32_t slot) const {
    // Each step calls inventorySlotIndex, which itself scans the inventory. The result is null
    // when no carried item maps to the slot.
    for (const EntityType* item : inventory)
        if (inventorySlotIndex(item) == slot)
            return item;
    return nullptr;
}

} // namespace Game
