/*
 * Drives the script natives that load and loop audio slots, then runs the session's per-frame
 * sound pass by hand: queued requests go through dispatchQueuedSounds, which fills the per-slot
 * voice table, and silenceScriptSlots then stops the voices of the slots the runtime has marked as
 * silenced. A fake SoundOutlet records every play, end and stop call as text, so the test can
 * check both the order of outlet calls and the voice ids left in each slot.
 */
#include "Game/Script/value.h"
#include "Game/Sound/sound_dispatch.h"
#include "tests/support/test_level.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Game::Script::Value;

// A script loops two slots; ending one of them stops that slot's voice in the session's sound pass of
// the frame and leaves the other playing.
TEST(ScriptSlotSounds, EndingALoopStopsOnlyItsVoice) {
    TestSupport::TestLevel level;
    level.load();
    Game::LevelRuntime& runtime = *level.runtime;
    std::vector<std::string> calls;
    // Voice ids handed out by the fake start at 5, so the first looped slot expects voice 5 and
    // the second voice 6.
    int32_t nextVoice = 5;
    Game::SoundOutlet out;
    out.playSfx = [&](const std::string& name, const Math::Vector3&, float, bool, float, float,
                      int32_t* voice, float, float) {
        calls.push_back("play " + name);
        if (voice)
            *voice = nextVoice++;
        return 1.0f;
    };
    out.setAudioSlotEnd = [&](uint32_t slot, float) { calls.push_back("end " + std::to_string(slot)); };
    out.stopVoice = [&](int32_t voice) { calls.push_back("stop " + std::to_string(voice)); };
    // Eight slots, all empty, indexed by slot number; slots 1 and 2 are the ones the script uses.
    Game::ScriptSlotVoices voices{Game::kNoVoice, Game::kNoVoice, Game::kNoVoice, Game::kNoVoice,
                                  Game::kNoVoice, Game::kNoVoice, Game::kNoVoice, Game::kNoVoice};

    level.callNative("loadscriptaudioslot", {Value::fromInteger(1), Value::fromInteger(14070)});
    level.callNative("loadscriptaudioslot", {Value::fromInteger(2), Value::fromInteger(14068)});
    level.callNative("playscriptaudioslotloopedfromentity",
                     {Value::fromString("player"), Value::fromInteger(1)});
    level.callNative("playscriptaudioslotloopedfromentity",
                     {Value::fromString("player"), Value::fromInteger(2)});
    // Dispatch runs before silencing, so a slot started and ended in the same frame would get its
    // voice before it is stopped; the silenced list is then cleared by hand.
    Game::dispatchQueuedSounds(runtime.takeSoundRequests(), nullptr, voices, out);
    Game::silenceScriptSlots(runtime.silencedScriptSlots, voices, out);
    runtime.silencedScriptSlots.clear();
    EXPECT_EQ(calls, (std::vector<std::string>{"play #14070", "play #14068"}));
    EXPECT_EQ(voices[1], 5);
    EXPECT_EQ(voices[2], 6);

    calls.clear();
    // Ending the loop only queues the slot as silenced: the outlet sees one "stop" call and no
    // "end" call.
    level.callNative("endscriptaudioslotlooped", {Value::fromInteger(1)});
    Game::dispatchQueuedSounds(runtime.takeSoundRequests(), nullptr, voices, out);
    Game::silenceScriptSlots(runtime.silencedScriptSlots, voices, out);
    EXPECT_EQ(calls, (std::vector<std::string>{"stop 5"}));
    EXPECT_EQ(voices[1], Game::kNoVoice);
    EXPECT_EQ(voices[2], 6);
}

} // namespace
