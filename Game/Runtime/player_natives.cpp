// The player and input natives: questions about this frame's player and requests the session carries
// out on its next frames.
#include "Game/Runtime/level_runtime.h"
#include "Game/Runtime/runtime_natives.h"

#include "Game/Script/native_call.h"
#include "Game/Script/value.h"

#include <algorithm>
#include <iostream>

namespace Game {

namespace {

using Script::NativeCall;
using Script::Value;
using Script::ValueKind;

// The held item number that isplayercarryinggascan counts as the gas can.
constexpr int32_t kGasCanNumber = 2;

// A pad-button mask: the argument's low 32 bits.
uint32_t buttonMask(const Value& value) {
    // Only the low 32 bits survive, so an argument of 0x100000004 gives the mask 4.
    return static_cast<uint32_t>(intArg(value));
}

} // namespace

// Registers every player and input native on `scripts`. Each one either answers from the runtime's
// current fields or sets a flag or request and returns nil. Each lambda keeps `this`, so the
// runtime must outlive any call to them.
void LevelRuntime::bindPlayerNatives() {
    // A truth read from this frame's copy of the player snapshot.
    const auto query = [this](const char* name, auto read) {
        scripts.registerNative(
            name, [this, read](NativeCall&) { return Value::fromBoolean(read(playerSnapshot)); });
    };

    scripts.registerNative("getplayer", [this](NativeCall&) {
        // A handle of 0 means there is no player entity, and scripts then get nil rather than
        // entity 0.
        return playerHandle != 0 ? Value::fromEntity(playerHandle) : Value::nil();
    });
    scripts.registerNative("getplayerposition", [this](NativeCall&) {
        return Value::fromVector(toScript(playerSnapshot.position));
    });
    scripts.registerNative("getplayerareaname", [this](NativeCall&) {
        // A negative index means no node lies near the position within the height tolerance, and
        // the area name is then empty.
        const int32_t node = graph.nearestNode(playerSnapshot.position, kNodeHeightTolerance);
        if (node < 0)
            return Value::fromString("");
        return Value::fromString(graph.areaName(graph.nodes[size_t(node)].area));
    });
    scripts.registerNative("setplayerheading", [this](NativeCall& call) {
        // A non-finite heading leaves the current heading as it was; nil is returned either way.
        // For example, 90 degrees sets the yaw to π/2 + π.
        if (const std::optional<float> heading = scriptHeadingArg(call.arg(0)))
            playerHeading.set(*heading);
        return Value::nil();
    });
    scripts.registerNative("isplayercarryinggascan", [this](NativeCall&) {
        // True for a held gas can, or for any carried object handle, whatever that object is.
        return Value::fromBoolean((heldItem && heldItem->number == kGasCanNumber) || carriedObject != 0);
    });
    scripts.registerNative("getlastitempickedup",
                           [this](NativeCall&) { return Value::fromInteger(lastPickedUpNumber); });
    scripts.registerNative("temporarysetplayertofists", [this](NativeCall&) {
        // Only the first call before a restore stores the weapon. A second call would otherwise
        // overwrite the stored weapon with the empty hands the first call left.
        if (!heldItemStored) {
            storedHeldItem = heldItem;
            heldItemStored = true;
        }
        heldItem = nullptr;
        return Value::nil();
    });
    scripts.registerNative("restoreplayerweapon", [this](NativeCall&) {
        // The weapon comes back only if the player still carries it. The stored state is cleared
        // in every case, so the next call stores afresh.
        if (heldItemStored && storedHeldItem && carries(storedHeldItem))
            heldItem = storedHeldItem;
        heldItemStored = false;
        storedHeldItem = nullptr;
        return Value::nil();
    });
    scripts.registerNative("disableweaponselection", [this](NativeCall& call) {
        weaponSelectionDisabled = boolArg(call.arg(0));
        return Value::nil();
    });

    query("isplayercarryingbody", [](const PlayerSnapshot& p) { return p.carryingBody != 0; });
    query("isplayerwallsquashed", [](const PlayerSnapshot& p) { return p.inWallCover != 0; });
    query("isplayersneaking", [](const PlayerSnapshot& p) { return p.crouched != 0; });
    // Movement classes 1, 2 and 3 are walking, running and sprinting. A crouched player reports
    // none of them and counts as sneaking instead.
    query("isplayerwalking", [](const PlayerSnapshot& p) { return !p.crouched && p.movementClass == 1; });
    query("isplayerrunning", [](const PlayerSnapshot& p) { return !p.crouched && p.movementClass == 2; });
    query("isplayersprinting", [](const PlayerSnapshot& p) { return !p.crouched && p.movementClass == 3; });
    query("isexecutioninprogress", [](const PlayerSnapshot& p) { return p.executing != 0; });

    scripts.registerNative("setplayercontrollable", [this](NativeCall& call) {
        playerControllable = boolArg(call.arg(0));
        return Value::nil();
    });
    // The handle is kept as read; the crane update checks it.
    scripts.registerNative("setpadcontrolentityrotation", [this](NativeCall& call) {
        const uint32_t handle = entityArgument(call.arg(0));
        // A true second argument takes control for the handle. A false one releases control only
        // when this same entity holds it, so releasing another entity leaves the current one in
        // place.
        if (boolArg(call.arg(1)))
            padControlledEntity = handle;
        else if (padControlledEntity == handle)
            padControlledEntity = 0;
        // Reset on every call, so a turn in progress does not carry over to the new or released
        // entity.
        craneTurn = {};
        return Value::nil();
    });
    scripts.registerNative("getexecutiontype",
                           [this](NativeCall&) { return Value::fromInteger(executionType); });
    scripts.registerNative("disableuserinput", [this](NativeCall&) {
        inputDisabled = true;
        return Value::nil();
    });
    scripts.registerNative("enableuserinput", [this](NativeCall&) {
        inputDisabled = false;
        return Value::nil();
    });
    scripts.registerNative("lockplayermovement", [this](NativeCall& call) {
        playerMovementFrozen = boolArg(call.arg(0));
        return Value::nil();
    });
    scripts.registerNative("clearinputstates", [this](NativeCall&) {
        // padPressed is cleared at once, so a haspadbuttonbeenpressed in the same frame already
        // sees nothing.
        pressResetRequest = true;
        padPressed = 0;
        return Value::nil();
    });
    scripts.registerNative("ispadbuttonpressed", [this](NativeCall& call) {
        // True when any bit of the mask is held; a mask of 0 always reads false.
        return Value::fromBoolean((padHeld & buttonMask(call.arg(0))) != 0);
    });
    scripts.registerNative("haspadbuttonbeenpressed", [this](NativeCall& call) {
        const uint32_t mask = buttonMask(call.arg(0));
        const bool pressed = (padPressed & mask) != 0;
        // Consumes the masked bits whether or not they were set. With padPressed 0b0110 and mask
        // 0b0011 this returns true and leaves 0b0100, so the same call again returns false until a
        // new press arrives.
        padPressed &= ~mask;
        return Value::fromBoolean(pressed);
    });
    scripts.registerNative("hascontrolaxisbeenswapped",
                           [](NativeCall&) { return Value::fromBoolean(false); });
    scripts.registerNative("setplayergotonode", [this](NativeCall& call) {
        // The first argument is used only for its name in the log. The target is the second
        // argument's vector, and clearing playerArrived makes hasplayerarrivedatnode read false
        // until arrival is reported again.
        playerWalkTarget = toWorld(vectorArg(call.arg(1)));
        playerWalking = true;
        playerArrived = false;
        if (aiLog)
            std::cerr << "[script] the player walks to " << call.argName(0) << " (" << playerWalkTarget.x
                      << ", " << playerWalkTarget.z << ")\n";
        return Value::nil();
    });
    scripts.registerNative("hasplayerarrivedatnode",
                           [this](NativeCall&) { return Value::fromBoolean(playerArrived); });
    scripts.registerNative("playerplayfullbodyanim", [this](NativeCall& call) {
        const Value& clip = call.arg(0);
        // A non-string clip becomes an empty request.
        playerClipRequest = clip.kind == ValueKind::String ? clip.text : std::string();
        return Value::nil();
    });
    scripts.registerNative("playerfullbodyanimdone", [this](NativeCall&) {
        // Not done while a request is still pending, nor while the snapshot shows a clip playing.
        return Value::fromBoolean(playerClipRequest.empty() && !playerSnapshot.playingClip);
    });
    scripts.registerNative("playerdropbody", [this](NativeCall&) {
        dropBodyRequest = true;
        return Value::nil();
    });
}

} // namespace Game
