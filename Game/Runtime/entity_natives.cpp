// The entity natives whose bodies live in the runtime: names, positions, facing, health, the hunters'
// and the player's flags, visibility, collisions, level of detail and attachments.
#include "Game/Runtime/level_runtime.h"
#include "Game/Runtime/runtime_natives.h"

#include "Game/Characters/character.h"
#include "Game/Characters/hunter_body.h"
#include "Game/Script/native_call.h"
#include "Game/Script/value.h"
#include "Game/World/collision_world.h"
#include "Game/World/level_world.h"
#include "Renderer/mesh.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <optional>

namespace Game {

namespace {

using Script::NativeCall;
using Script::Value;
using Script::ValueKind;

// An object entity: no hunter and a placed instance id.
bool isObject(const LevelRuntime::EntityRecord& record) {
    // The kind is not checked, so any record with no hunter and an instance id of 0 or more
    // passes. showentity tests EntityKind::Object explicitly instead.
    return !record.hunter && record.instanceId >= 0;
}

// Health as scripts read it: truncated toward zero, saturated to the integer range.
int64_t truncatedHealth(float health) {
    // NaN is sent to 0 before the conversion. Otherwise 37.9 reads as 37 and -2.5 as -2.
    if (std::isnan(health))
        return 0;
    return Script::realToInteger(double(health));
}

} // namespace

void LevelRuntime::bindEntityNatives() {
    // The entity's position as the natives see it: the player's of this frame, a hunter's feet, else
    // the record's.
    const auto positionOf = [this](const EntityRecord& record) {
        // The player's record position is never read here. A hunter gives feet() and not
        // hunter->position, which teleportEntity sets groundOffset above the floor.
        if (record.kind == EntityKind::Player)
            return playerSnapshot.position;
        if (record.hunter)
            return record.hunter->feet();
        return record.position;
    };

    // An unknown handle reads as dead. Objects, triggers and level records always read as alive.
    // The player is alive while health is above 0, and a hunter until its state becomes Dead.
    scripts.registerNative("isentityalive", [this](NativeCall& call) {
        const EntityRecord* record = entity(entityArgument(call.arg(0)));
        if (!record)
            return Value::fromBoolean(false);
        if (record->kind == EntityKind::Player)
            return Value::fromBoolean(playerHealth > 0.0f);
        if (record->hunter)
            return Value::fromBoolean(record->hunter->state != HunterState::Dead);
        return Value::fromBoolean(true);
    });
    // Only hunters can be dying: dead but not yet removed. The player and other kinds always give
    // false.
    scripts.registerNative("isentitydying", [this](NativeCall& call) {
        const EntityRecord* record = entity(entityArgument(call.arg(0)));
        const Hunter* hunter = record ? record->hunter : nullptr;
        return Value::fromBoolean(hunter && hunter->state == HunterState::Dead && !hunter->removed);
    });
    // An unknown handle gives an empty string, which scripts cannot tell from a nameless record.
    scripts.registerNative("getentityname", [this](NativeCall& call) {
        const EntityRecord* record = entity(entityArgument(call.arg(0)));
        return Value::fromString(record ? record->name : std::string());
    });
    // The position goes back in script axes through toScript. An unknown handle gives the zero
    // vector, the same as an entity at the script origin.
    scripts.registerNative("getentityposition", [this, positionOf](NativeCall& call) {
        const EntityRecord* record = entity(entityArgument(call.arg(0)));
        return Value::fromVector(record ? toScript(positionOf(*record)) : Math::Vector3{});
    });
    // An unknown handle gives the zero vector rather than a facing. A record that is neither
    // player, hunter nor placed instance faces yaw 0.
    scripts.registerNative("getentityview", [this](NativeCall& call) {
        const EntityRecord* record = entity(entityArgument(call.arg(0)));
        if (!record)
            return Value::fromVector({});
        if (record->kind == EntityKind::Player)
            return Value::fromVector(scriptFacing(playerSnapshot.facing));
        if (record->hunter)
            return Value::fromVector(scriptFacing(record->hunter->heading));
        if (const Assets::InstRecord* instance = findInstance(record->instanceId)) {
            // With rotation[2] = 0 and rotation[3] = 1, atan2 is 0 and the yaw is π. With both at
            // 0.7071, atan2 is π/4 and the yaw is π/2.
            const float yaw = 3.1415927f - 2.0f * std::atan2(instance->rotation[2], instance->rotation[3]);
            return Value::fromVector(scriptFacing(yaw));
        }
        return Value::fromVector(scriptFacing(0.0f));
    });
    // The form attacheffecttomatrix takes; a handle goes back unchecked, its users test it.
    scripts.registerNative("getentitymatrix", [this](NativeCall& call) {
        // Handle 0 (no entity found) becomes nil. Any other handle is wrapped as an entity value
        // without a lookup.
        const uint32_t handle = entityArgument(call.arg(0));
        return handle != 0 ? Value::fromEntity(handle) : Value::nil();
    });
    // Despite the name, this returns the current health of the player or a hunter, truncated by
    // truncatedHealth. Objects, triggers and unknown handles give 0.
    scripts.registerNative("getdamage", [this](NativeCall& call) {
        const EntityRecord* record = entity(entityArgument(call.arg(0)));
        if (!record)
            return Value::fromInteger(0);
        if (record->kind == EntityKind::Player)
            return Value::fromInteger(truncatedHealth(playerHealth));
        if (record->hunter)
            return Value::fromInteger(truncatedHealth(record->hunter->health));
        return Value::fromInteger(0);
    });
    // The player's value is held to [0, playerMaxHealth()], so 150 with a maximum of 100 stores
    // 100 and -5 stores 0. A hunter takes the value unclamped, but a dead hunter is left
    // untouched, so this cannot revive one. Other kinds ignore the call.
    scripts.registerNative("setdamage", [this](NativeCall& call) {
        const EntityRecord* record = entity(entityArgument(call.arg(0)));
        if (!record)
            return Value::nil();
        const auto value = static_cast<float>(realArg(call.arg(1)));
        if (record->kind == EntityKind::Player)
            playerHealth = std::min(playerMaxHealth(), std::max(0.0f, value));
        else if (record->hunter && record->hunter->state != HunterState::Dead)
            record->hunter->health = value; // at or below 0 the hunter keeps living until hit
        return Value::nil();
    });
    // The player and hunters keep separate flags. Objects and triggers ignore the call.
    scripts.registerNative("setentityinvulnerable", [this](NativeCall& call) {
        const EntityRecord* record = entity(entityArgument(call.arg(0)));
        if (!record)
            return Value::nil();
        if (record->kind == EntityKind::Player)
            playerInvulnerable = boolArg(call.arg(1));
        else if (record->hunter)
            record->hunter->invulnerable = boolArg(call.arg(1));
        return Value::nil();
    });
    // Only hunters take the lock. Any other kind, or an unknown handle, is silently ignored.
    scripts.registerNative("lockped", [this](NativeCall& call) {
        const EntityRecord* record = entity(entityArgument(call.arg(0)));
        if (record && record->hunter)
            record->hunter->locked = boolArg(call.arg(1));
        return Value::nil();
    });
    scripts.registerNative("setpedlockonable", [this](NativeCall& call) {
        const EntityRecord* record = entity(entityArgument(call.arg(0)));
        if (record && record->hunter)
            record->hunter->lockOnable = boolArg(call.arg(1));
        return Value::nil();
    });
    // The player is found by comparing the handle with playerHandle, not by the record's kind.
    // When scriptHeadingArg yields no heading, nothing changes.
    scripts.registerNative("setpedorientation", [this](NativeCall& call) {
        const uint32_t handle = entityArgument(call.arg(0));
        const EntityRecord* record = entity(handle);
        const std::optional<float> heading = scriptHeadingArg(call.arg(1));
        if (!record || !heading)
            return Value::nil();
        if (handle == playerHandle)
            playerHeading.set(*heading);
        else if (record->hunter)
            record->hunter->heading = *heading;
        return Value::nil();
    });
    // Doors are tried before entities, so a handle that resolves to a door never turns a hunter.
    // The player and objects are not rotated.
    scripts.registerNative("rotateentityleft", [this](NativeCall& call) {
        const std::optional<float> turn = scriptTurnArg(call.arg(1));
        if (!turn)
            return Value::nil();
        if (Doors::Door* door = doorArgument(call.arg(0))) {
            door->angle += *turn;
            // lastAngle is matched to the new angle, so the explicit updatePose below is what
            // places the meshes.
            door->lastAngle = door->angle;
            Doors::updatePose(*door); // the door update places the meshes only when the angle changes
            return Value::nil();
        }
        const EntityRecord* record = entity(entityArgument(call.arg(0)));
        if (record && record->hunter)
            record->hunter->heading += *turn;
        return Value::nil();
    });
    // The target is converted to engine space with toWorld. teleportEntity then handles player,
    // hunter and object separately.
    scripts.registerNative("moveentity", [this](NativeCall& call) {
        const uint32_t handle = entityArgument(call.arg(0));
        if (entity(handle))
            teleportEntity(handle, toWorld(vectorArg(call.arg(1))));
        return Value::nil();
    });
    // Only records with a placed instance count. Every world item sharing that instance id gets
    // the count, and none matching means no effect.
    scripts.registerNative("setweaponammo", [this](NativeCall& call) {
        const EntityRecord* record = entity(entityArgument(call.arg(0)));
        if (!record || record->instanceId < 0)
            return Value::nil();
        // Clamped to 32 bits first, so 5,000,000,000 stores 2,147,483,647.
        const auto rounds =
            static_cast<int32_t>(std::clamp<int64_t>(intArg(call.arg(1)), INT32_MIN, INT32_MAX));
        for (WorldItem& item : worldItems)
            if (item.instanceId == record->instanceId)
                item.rounds = rounds;
        return Value::nil();
    });
    // The player reads heldItem and a hunter its heldItemType. It is true only for a weapon type
    // that also has a firearm entry, so a weapon without one gives false.
    scripts.registerNative("isentityholdingammoweapon", [this](NativeCall& call) {
        const EntityRecord* record = entity(entityArgument(call.arg(0)));
        const EntityType* type = nullptr;
        if (record && record->kind == EntityKind::Player)
            type = heldItem;
        else if (record && record->hunter)
            type = record->hunter->heldItemType;
        return Value::fromBoolean(type && type->isWeapon && typeData.findFirearm(type->weapon));
    });
    // With fewer than two arguments nothing happens; boolArg is never defaulted. The log line is
    // written even when there is no collision world.
    scripts.registerNative("entityignorecollisions", [this](NativeCall& call) {
        const EntityRecord* record = entity(entityArgument(call.arg(0)));
        if (!record || !isObject(*record) || call.argCount < 2)
            return Value::nil();
        const bool ignore = boolArg(call.arg(1));
        if (collision) {
            if (ignore)
                collision->hideProp(record->instanceId);
            else
                collision->restoreProp(record->instanceId);
        }
        std::cerr << "[script] " << record->name << (ignore ? " ignores collisions\n" : " collides again\n");
        return Value::nil();
    });
    // Only doors can be held. For any other entity, freezeentity and unfreezeentity do nothing.
    scripts.registerNative("freezeentity", [this](NativeCall& call) {
        if (Doors::Door* door = doorArgument(call.arg(0)))
            door->held = true;
        return Value::nil();
    });
    scripts.registerNative("unfreezeentity", [this](NativeCall& call) {
        if (Doors::Door* door = doorArgument(call.arg(0)))
            door->held = false;
        return Value::nil();
    });
    // Every mesh of the entity shows again, whatever level of detail was chosen before.
    scripts.registerNative("showentity", [this](NativeCall& call) {
        // A removed door's meshes stay hidden.
        if (Doors::Door* door = doorArgument(call.arg(0))) {
            for (Renderer::Mesh* mesh : door->meshes)
                mesh->visible = !door->removed;
            return Value::nil();
        }
        const EntityRecord* record = entity(entityArgument(call.arg(0)));
        if (!record)
            return Value::nil();
        // The player and trigger records are not handled.
        if (record->hunter) {
            if (Character* character =
                    record->hunter->character ? record->hunter->character->character() : nullptr)
                character->setVisible(true);
        } else if (record->kind == EntityKind::Object && record->instanceId >= 0) {
            // The id leaves hiddenInstances even when no mesh is touched. Animated instances are
            // dropped from the set but their meshes are not made visible.
            hiddenInstances.erase(record->instanceId);
            const Assets::InstRecord* instance = findInstance(record->instanceId);
            if (instance && levelWorld && !animatedInstances.contains(record->instanceId))
                for (Renderer::Mesh* mesh : levelWorld->atomicsOfInstance(*instance))
                    mesh->visible = true;
        }
        return Value::nil();
    });
    // Meshes with no state, or a negative state, are left as they are. With chosen = 1, a state-0
    // mesh hides, a state-1 mesh shows and a state -1 mesh keeps its visibility.
    scripts.registerNative("setcurrentlod", [this](NativeCall& call) {
        const EntityRecord* record = entity(entityArgument(call.arg(0)));
        const Assets::InstRecord* instance = record ? findInstance(record->instanceId) : nullptr;
        if (!instance || !levelWorld)
            return Value::nil();
        const int64_t chosen = intArg(call.arg(1));
        for (Renderer::Mesh* mesh : levelWorld->atomicsOfInstance(*instance)) {
            const auto state = levelWorld->meshStates.find(mesh);
            if (state != levelWorld->meshStates.end() && state->second >= 0)
                mesh->visible = state->second == chosen;
        }
        return Value::nil();
    });
    // 1 + the highest state, counted in 64 bits: the loader keeps state numbers up to 2^31 - 1.
    scripts.registerNative("getnumlodlevels", [this](NativeCall& call) {
        const EntityRecord* record = entity(entityArgument(call.arg(0)));
        const Assets::InstRecord* instance = record ? findInstance(record->instanceId) : nullptr;
        // An instance with no state-bearing meshes, or an unknown entity, reports 1. States 0 and
        // 2 give 3.
        int64_t levels = 1;
        if (instance && levelWorld)
            for (Renderer::Mesh* mesh : levelWorld->atomicsOfInstance(*instance)) {
                const auto state = levelWorld->meshStates.find(mesh);
                if (state != levelWorld->meshStates.end() && state->second >= 0)
                    levels = std::max(levels, int64_t(state->second) + 1);
            }
        return Value::fromInteger(levels);
    });
    // Both handles must exist. A trigger child follows its parent by offset, and an object child
    // gets a rigid link. Any other child, such as a hunter, is ignored.
    scripts.registerNative("attachtoentity", [this](NativeCall& call) {
        const uint32_t child = entityArgument(call.arg(0));
        const EntityRecord* record = entity(child);
        const uint32_t parent = entityArgument(call.arg(1));
        if (!record || !entity(parent))
            return Value::nil();
        if (record->triggerIndex >= 0 && size_t(record->triggerIndex) < triggers.size()) {
            // The offset is the trigger's position plus the world's centre times its scale: with the
            // scale 1 its script position, so a trigger made at the script origin sits on its parent.
            Trigger& trigger = triggers[size_t(record->triggerIndex)];
            // Without a level world the scale is 1 and the centre zero, so the offset is trigger.a
            // itself.
            const float scale = levelWorld ? levelWorld->scale : 1.0f;
            const Math::Vector3 centre = levelWorld ? levelWorld->centre : Math::Vector3{};
            trigger.attachedEntity = parent;
            trigger.attachOffset = trigger.a + centre * scale;
        } else if (isObject(*record)) {
            // The link's offset is left at its default here, unlike linkhangingenttoent's.
            HangingLink link;
            link.child = child;
            link.parent = parent;
            link.hanging = false;
            hangingLinks.push_back(link);
        }
        return Value::nil();
    });
    // Unlike attachtoentity, this does not check the child's kind, so any existing pair of
    // entities gets a hanging link.
    scripts.registerNative("linkhangingenttoent", [this](NativeCall& call) {
        const uint32_t child = entityArgument(call.arg(0));
        const uint32_t parent = entityArgument(call.arg(1));
        if (!entity(child) || !entity(parent))
            return Value::nil();
        HangingLink link;
        link.child = child;
        link.parent = parent;
        link.offset = vectorArg(call.arg(2)); // script units, as the crane reads them
        link.hanging = true;
        hangingLinks.push_back(link);
        return Value::nil();
    });
}

} // namespace Game
