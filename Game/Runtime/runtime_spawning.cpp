/*
 * Creates, removes and hides script entities, and starts object animations and instant body decay.
 * A spawn native turns its arguments into an instance record, and spawnEntity classifies the
 * record and stores a copy. It then creates a hunter or an entity record, with a save-point
 * trigger where the type calls for one, and binds the lower-case name for scripts. Removal
 * reverses these steps: it takes the hunter out of play, hides the instance meshes, disables the
 * trigger and unbinds the name. The sets spentObjects, hiddenInstances, animatedInstances and
 * removedInstances are shared with the shooting and drawing code.
 */
#include "Game/Runtime/level_runtime.h"
#include "Game/Runtime/runtime_natives.h"

#include "Game/Characters/character.h"
#include "Game/Runtime/spawn_placement.h"
#include "Game/Runtime/trigger.h"
#include "Game/Script/native_call.h"
#include "Game/Script/value.h"
#include "Game/World/level_world.h"
#include "Renderer/mesh.h"

#include <bit>
#include <iostream>

namespace Game {

namespace {

using Script::NativeCall;
using Script::Value;
using Script::ValueKind;

// A non-string argument gives an empty text, so a spawn with no type or name gets empty ones.
std::string textArgument(const Value& value) {
    return value.kind == ValueKind::String ? value.text : std::string();
}

} // namespace

uint32_t LevelRuntime::spawnEntity(Assets::InstRecord& instance) {
    // Past kMaxSpawnedEntities every spawn is refused with handle 0, and the message prints only
    // once.
    if (spawnedInstances.size() >= kMaxSpawnedEntities) {
        if (!spawnCapReported)
            std::cerr << "runtime: " << spawnedInstances.size() << " entities were spawned; "
                      << instance.typeName << " " << instance.name << " and further spawns are refused\n";
        spawnCapReported = true;
        return 0;
    }
    const std::string name = Script::toLower(instance.name);
    // A spawned name can be shot again even if an earlier object of that name was spent.
    spentObjects.erase(name);
    const int32_t worldCount = levelWorld ? levelWorld->nextInstanceId : 0;
    // Spawned ids continue after the world's own. With nextInstanceId 120 and 3 earlier spawns,
    // the id is 123; with no world the ids start at 0.
    instance.id = worldCount + static_cast<int32_t>(spawnedInstances.size());
    // Hunter types match in lower case, and Gen_Save_Point matches in any case. Everything else is
    // a plain instance.
    if (typeData.hunterTypes.contains(Script::toLower(instance.typeName)))
        instance.className = "Hunter_Inst";
    else if (Assets::iequals(instance.typeName, "Gen_Save_Point"))
        instance.className = "Trigger_Inst";
    else
        instance.className = "Base_Inst";
    if (instance.className == "Hunter_Inst" && instance.params.empty())
        instance.params = kDefaultHunterParams;
    // From here on the stored copy is used, so the entity, the trigger and the log all see the
    // assigned id and class.
    spawnedInstances.push_back(instance);
    const Assets::InstRecord& stored = spawnedInstances.back();
    const Math::Vector3 position = levelWorld ? levelWorld->placedPosition(stored) : Math::Vector3{};

    uint32_t handle = 0;
    if (stored.className == "Hunter_Inst") {
        spawnHunter(stored);
        const uint32_t found = findEntity(name);
        // The found entity is taken only if it is a hunter with this instance's id, so an older
        // entity of the same name is not mistaken for the new hunter.
        if (found != 0 && entities[found - 1].hunter && entities[found - 1].instanceId == stored.id)
            handle = found;
    } else if (entityTypes.find(stored.typeName)) {
        placeSpawnedItem(stored, position);
    }

    // Non-hunters reuse an entity of the same name if one exists, or else add one. In both cases
    // the entity now points to this instance.
    if (handle == 0) {
        const bool isTrigger = stored.className == "Trigger_Inst";
        handle = findEntity(name);
        if (handle == 0)
            handle = addEntity(name, isTrigger ? EntityKind::Trigger : EntityKind::Object, position);
        entities[handle - 1].instanceId = stored.id;
        if (isTrigger) {
            Trigger trigger;
            trigger.name = name;
            trigger.sphere = true;
            trigger.a = position;
            trigger.markerPosition = position;
            trigger.radius = triggerRadius(stored);
            trigger.instanceId = stored.id;
            trigger.isSavePoint = true;
            // Set before the push, so the index is the new trigger's position in `triggers`.
            entities[handle - 1].triggerIndex = static_cast<int32_t>(triggers.size());
            triggers.push_back(std::move(trigger));
            // The marker needs both a scene and a model library; without them the trigger still
            // works.
            if (scene && modelLibrary)
                attachSavePointMarker(triggers.back());
        }
    }
    scripts.bindEntity(name, handle);
    std::cerr << "runtime: spawned " << stored.typeName << " " << stored.name << " (" << stored.className
              << ") at (" << position.x << ", " << position.y << ", " << position.z << ")\n";
    return handle;
}

// Marked removed and dead, so shooting and targeting that skip dead hunters pass over it. Its
// weapons are dropped and its character is hidden.
void LevelRuntime::takeOutOfPlay(Hunter& hunter) {
    hunter.removed = true;
    hunter.state = HunterState::Dead;
    hunter.heldItemType = nullptr;
    hunter.firearm = nullptr;
    if (Character* character = hunter.character ? hunter.character->character() : nullptr)
        character->setVisible(false);
}

// Hides every atomic mesh of the instance. An unknown id, or no level world, does nothing.
void LevelRuntime::hideInstanceMeshes(int32_t instanceId) {
    const Assets::InstRecord* instance = findInstance(instanceId);
    if (!instance || !levelWorld)
        return;
    for (Renderer::Mesh* mesh : levelWorld->atomicsOfInstance(*instance))
        mesh->visible = false;
}

void LevelRuntime::removeEntity(const Value& argument, const std::string& argumentName) {
    const uint32_t handle = entityArgument(argument);
    // Without a live handle, the name comes from the argument itself, so a door can be named even
    // when no entity exists for it.
    const std::string name = handle != 0 && entity(handle) ? entity(handle)->name : argumentName;
    if (destroyDoorNamed(name))
        return;
    EntityRecord* record = entity(handle);
    // Unknown handles, the level and the player are never removed.
    if (!record || record->kind == EntityKind::Level || record->kind == EntityKind::Player)
        return;
    if (record->hunter)
        takeOutOfPlay(*record->hunter);
    if (record->instanceId >= 0) {
        takeItemsOfInstance(record->instanceId);
        // A hunter's meshes are its character, already hidden by takeOutOfPlay, so only
        // non-hunters hide instance meshes.
        if (!record->hunter)
            hideInstanceMeshes(record->instanceId);
        removedInstances.insert(record->instanceId);
    }
    if (record->triggerIndex >= 0 && static_cast<size_t>(record->triggerIndex) < triggers.size())
        triggers[static_cast<size_t>(record->triggerIndex)].disabled = true;
    const std::string recordName = record->name;
    // The index entry is dropped only if it still maps to this handle, so a newer entity of the
    // same name keeps its entry.
    if (auto found = entityIndex.find(recordName); found != entityIndex.end() && found->second == handle)
        entityIndex.erase(found);
    scripts.bindEntity(recordName, 0);
    scripts.killEntityScripts(recordName);
}

void LevelRuntime::bindSpawnNatives() {
    // Arguments: 0 is the type, 1 the position, 2 the name and 3 the facing. Without a level world
    // the position maps as (x, -z, y), so world (1, 2, 3) gives {1, -3, 2}.
    const auto spawnNative = [this](NativeCall& call, bool withDirection) {
        Assets::InstRecord instance;
        instance.typeName = textArgument(call.arg(0));
        instance.name = textArgument(call.arg(2));
        const Math::Vector3 world = toWorld(vectorArg(call.arg(1)));
        instance.position = levelWorld ? worldToInstance(levelWorld->centre, levelWorld->scale, world)
                                       : std::array<float, 3>{world.x, -world.z, world.y};
        if (withDirection)
            instance.rotation = rotationFacing(vectorArg(call.arg(3)));
        const uint32_t handle = spawnEntity(instance);
        return handle != 0 ? Value::fromEntity(handle) : Value::nil();
    };
    scripts.registerNative("spawnentitywithdirection",
                           [spawnNative](NativeCall& call) { return spawnNative(call, true); });
    // These three spawn without a facing, and any further arguments are not read.
    for (const char* name : {"spawnmovingentity", "spawnentitywithvelocity", "spawnstaticentity"})
        scripts.registerNative(name, [spawnNative](NativeCall& call) { return spawnNative(call, false); });

    // Both names do the same removal.
    for (const char* name : {"destroyentity", "removeentity"})
        scripts.registerNative(name, [this](NativeCall& call) {
            removeEntity(call.arg(0), call.argName(0));
            return Value::nil();
        });

    scripts.registerNative("hideentity", [this](NativeCall& call) {
        const uint32_t handle = entityArgument(call.arg(0));
        const EntityRecord* record = entity(handle);
        // A door with the argument's name is hidden first, and then nothing else happens.
        if (hideDoorNamed(entityNameArgument(call.arg(0))) || !record)
            return Value::nil();
        if (record->hunter) {
            // A hidden hunter stays in play; only its character is not drawn.
            if (Character* character =
                    record->hunter->character ? record->hunter->character->character() : nullptr)
                character->setVisible(false);
        } else if (record->kind == EntityKind::Object && record->instanceId >= 0) {
            hiddenInstances.insert(record->instanceId);
            // The object joins hiddenInstances, which shootObject skips. Meshes of an animated
            // instance are not touched here.
            if (!animatedInstances.contains(record->instanceId))
                hideInstanceMeshes(record->instanceId);
        }
        return Value::nil();
    });

    scripts.registerNative("entityplayanim", [this](NativeCall& call) {
        const EntityRecord* record = entity(entityArgument(call.arg(0)));
        if (!record)
            return Value::nil();
        const std::string animation = textArgument(call.arg(1));
        // An object with an instance gets an animation entry, with argument 2 read as a truth, and
        // is marked animated.
        if (!record->hunter && record->kind == EntityKind::Object && record->instanceId >= 0) {
            if (const Assets::InstRecord* instance = findInstance(record->instanceId)) {
                animatedInstances.insert(record->instanceId);
                objectAnimations.push_back({instance, record->position, animation, boolArg(call.arg(2))});
            }
        } else if (record->hunter && record->hunter->state != HunterState::Dead) {
            // A living hunter plays the clip once when the third argument is absent or false.
            // Otherwise the clip becomes its script and idle animation, so it keeps returning to
            // it.
            if (call.argCount < 3 || !boolArg(call.arg(2))) {
                record->hunter->playClip(animation);
            } else {
                record->hunter->scriptAnim = animation;
                record->hunter->idleClip = animation;
            }
        }
        return Value::nil();
    });

    scripts.registerNative("setpeddecayinstantly", [this](NativeCall& call) {
        const EntityRecord* record = entity(entityArgument(call.arg(0)));
        if (!record || !record->hunter)
            return Value::nil();
        Hunter* hunter = record->hunter;
        decayInstantly.insert(hunter);
        // A hunter already dead gets its removal time set to now, whether it had an entry or not.
        // A living hunter is only marked.
        if (hunter->state == HunterState::Dead) {
            auto entry =
                std::find_if(bodyRemovalTimes.begin(), bodyRemovalTimes.end(),
                             [hunter](const BodyRemoval& removal) { return removal.hunter == hunter; });
            if (entry != bodyRemovalTimes.end())
                entry->time = clock;
            else
                bodyRemovalTimes.push_back({hunter, clock});
        }
        return Value::nil();
    });
}

} // namespace Game
