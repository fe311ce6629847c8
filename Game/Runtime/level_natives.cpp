/*
 * Registers the level's script natives. bindEffectNatives runs first, then the few natives defined
 * here, then the grouped binders in a fixed order. drawBelow supplies randnum with an unbiased
 * uniform draw from the level's mt19937.
 */
#include "Game/Runtime/level_runtime.h"

#include "Game/Runtime/runtime_natives.h"
#include "Game/Script/native_call.h"
#include "Game/Script/value.h"

#include <algorithm>

namespace Game {

namespace {

using Script::NativeCall;
using Script::Value;

constexpr uint64_t kTwoTo32 = uint64_t(1) << 32;

} // namespace

// Returns a uniform value in [0, m) for m of at least 1. Below 2^32, it multiplies one 32-bit draw
// by m and keeps the high word. At exactly 2^32, a raw draw already fits. Above that, it draws a
// high part below ceil(m / 2^32) recursively, appends a 32-bit low word, and retries whenever the
// result reaches m.
uint64_t drawBelow(std::mt19937& random, uint64_t m) {
    if (m < kTwoTo32) {
        // Lemire's nearly divisionless method on one 32-bit output.
        uint64_t product = uint64_t(random()) * m;
        if (uint32_t(product) < m) {
            // Low words under (2^32 − m) mod m are redrawn. For m = 6 the threshold is 4, so the
            // remaining 2^32 − 4 outcomes split evenly, 715827882 to each result.
            const auto threshold = uint32_t((kTwoTo32 - m) % m);
            while (uint32_t(product) < threshold)
                product = uint64_t(random()) * m;
        }
        return product >> 32;
    }
    if (m == kTwoTo32)
        return random();
    for (;;) {
        const uint64_t high = drawBelow(random, ((m - 1) >> 32) + 1);
        const uint64_t result = (high << 32) + random();
        if (result <= m - 1)
            return result;
    }
}

void LevelRuntime::bindNatives() {
    bindEffectNatives();
    scripts.registerNative("randnum", [this](NativeCall& call) {
        const int64_t n = intArg(call.arg(0));
        // Counts below 1 are treated as 1, so randnum(0) or a negative count always gives 0.
        const uint64_t m = n >= 1 ? uint64_t(n) : 1;
        return Value::fromInteger(int64_t(drawBelow(random, m)));
    });
    scripts.registerNative("clearalllevelgoals", [this](NativeCall&) {
        // The loop runs over a copy, so removing goals from screenMessages.goals cannot disturb
        // it.
        const std::vector<std::string> goals = screenMessages.goals;
        for (const std::string& goal : goals)
            screenMessages.removeGoal(goal);
        return Value::nil();
    });
    scripts.registerNative("gethunterareaname", [this](NativeCall& call) {
        const EntityRecord* record = entity(entityArgument(call.arg(0)));
        // An unknown entity, a non-hunter entity, an empty graph or no node within tolerance each
        // give an empty string.
        if (!record || !record->hunter || graph.nodes.empty())
            return Value::fromString("");
        const int32_t node = graph.nearestNode(record->hunter->feet(), kNodeHeightTolerance);
        if (node < 0)
            return Value::fromString("");
        return Value::fromString(graph.areaName(graph.nodes[size_t(node)].area));
    });
    scripts.registerNative("aicutsceneentityenable", [this](NativeCall& call) {
        const std::string name = call.argName(0);
        // Erasing first keeps each name listed at most once; passing false only removes it.
        std::erase(cutsceneActors, name);
        if (boolArg(call.arg(1)))
            cutsceneActors.push_back(name);
        return Value::nil();
    });
    bindObjectNatives();
    bindDoorNatives();
    bindViewNatives();
    bindHunterNatives();
    bindInventoryNatives();
    bindTriggerNatives();
    bindSpawnNatives();
    bindUseableNatives();
    bindMeleeNatives();
    bindExplosionNatives();
    bindAudioNatives();
    bindVoiceNatives();
    bindHudNatives();
    bindCameraNatives();
    bindValueNatives();
    bindEntityNatives();
    bindTriggerQueryNatives();
    bindPlayerNatives();
    bindHunterScriptNatives();
    bindSpeechStreamNatives();
    bindParticleEffectNatives();
}

} // namespace Game
