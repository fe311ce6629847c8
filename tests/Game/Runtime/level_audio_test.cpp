/*
 * Exercises the runtime's sound paths: script natives that load and play numbered sounds and audio
 * slots, hunter voice selection and spoken lines, and hunter footsteps. Each call is judged by
 * what lands in runtime.soundQueue and, for slots, in audioSlotEnds and the four ambience
 * emitters. Because every play appends to the queue, tests clear it themselves before each case.
 * The footstep fixture calls hunterFootsteps directly on a fake body whose clip and clip time it
 * sets, so a step is whatever the queue gains across one call. The random generator is copied to
 * predict which sample and pitch each step draws.
 */
#include "Game/Runtime/hunter_voices.h"
#include "Game/Script/value.h"
#include "tests/support/native_values.h"
#include "tests/support/test_level.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <set>

namespace {

using Game::QueuedSound;
using Game::Script::Value;
using TestSupport::TestLevel;

// Loads the test level with no extra files.
struct Loaded : TestLevel {
    Loaded() { load(); }
};

// The fields a queued named sound is read back by.
struct Heard {
    std::string name;
    Math::Vector3 position;
    float priority = 0.0f;
    float range = 0.0f;
    float volume = 0.0f;
    // Set only by looped slot plays; -1 otherwise.
    int32_t slot = -1;
    // Set only by slot plays done once, which also time that slot in audioSlotEnds; -1 otherwise.
    int32_t timedSlot = -1;
};

// Besides the Heard fields, every script-queued sound must be positional and unattenuated, at
// pitch 1, with no weapon kind or event code. Footsteps differ and are checked separately.
void expectHeard(const QueuedSound& sound, const Heard& expected, const std::string& what) {
    EXPECT_EQ(sound.name, expected.name) << what;
    EXPECT_FLOAT_EQ(sound.position.x, expected.position.x) << what;
    EXPECT_FLOAT_EQ(sound.position.y, expected.position.y) << what;
    EXPECT_FLOAT_EQ(sound.position.z, expected.position.z) << what;
    EXPECT_FLOAT_EQ(sound.priority, expected.priority) << what;
    EXPECT_FLOAT_EQ(sound.range, expected.range) << what;
    EXPECT_FLOAT_EQ(sound.volume, expected.volume) << what;
    EXPECT_EQ(sound.slot, expected.slot) << what;
    EXPECT_EQ(sound.timedSlot, expected.timedSlot) << what;
    EXPECT_EQ(sound.positional, 1) << what;
    EXPECT_EQ(sound.attenuated, 0) << what;
    EXPECT_EQ(sound.pitch, 1.0f) << what;
    EXPECT_EQ(sound.weaponKind, -1) << what;
    EXPECT_EQ(sound.eventCode, 0) << what;
}

using TestSupport::NativeValues::I;

// Compares every emitter field by field, so a test can prove that a native left all four emitters
// exactly as they were.
bool sameEmitters(const std::array<Game::ScriptAudio::Emitter, 4>& a,
                  const std::array<Game::ScriptAudio::Emitter, 4>& b) {
    for (size_t k = 0; k < a.size(); ++k)
        if (a[k].active != b[k].active || a[k].entity != b[k].entity || !(a[k].position == b[k].position) ||
            a[k].volume != b[k].volume || a[k].range != b[k].range || a[k].startTime != b[k].startTime ||
            a[k].delayTicks != b[k].delayTicks || a[k].fadeTicks != b[k].fadeTicks)
            return false;
    return true;
}

// ---- Numbered sounds and script audio slots

TEST(ScriptSounds, NativesQueueTheSlotsAndNumberedSounds) {
    Loaded level;
    Game::LevelRuntime& runtime = *level.runtime;
    // Fixing the clock and the player's position makes the slot end time (clock plus 0.1) and the
    // player-looped sound's position known in advance.
    runtime.clock = 4.0f;
    runtime.playerSnapshot.position = {4, 0, 7};
    const uint32_t hunter = runtime.findEntity("hunter01");
    ASSERT_NE(hunter, 0u);
    const Math::Vector3 hunterFeet = runtime.entity(hunter)->hunter->feet();
    // The entity count lets a case build the first handle past the last entity.
    const auto count = int64_t(runtime.entities.size());
    // Slot 3 gets id 99; the no row case shows that such an id queues with range 40 and full
    // volume.
    for (const auto& [slot, id] : {std::pair{0, 14054}, {1, 14070}, {2, 14068}, {3, 99}})
        level.callNative("loadscriptaudioslot", {I(slot), I(id)});

    // This is handle 1 with a bit set above the low 32, which the natives must not treat as entity
    // 1.
    Value farHandle = Value::fromEntity(1);
    farHandle.integer += int64_t(1) << 32;
    const Math::Vector3 p{3, 1, -2};
    const Value at = Value::fromVector(p);
    // Script positions are converted to world space before queueing, so the expected positions go
    // through the same toWorld.
    const Math::Vector3 w = runtime.toWorld(p);
    // Slot 0's sound queues at 90 out of 127 unless the script gives a volume; 127 is full volume.
    const float v90 = 90.0f / 127.0f;
    // Per the cases: slot plays queue at priority 0.9 and plain numbered plays at 0.7. Volumes
    // clamp into 0..1, and a slot play given -1 keeps its default. Reals lose their fraction, 1.9
    // picking slot 1 and 7.9 naming #7. A range of 0 or below falls back to 30, and 150 is queued
    // as 15. The last nine cases must queue nothing.
    struct Case {
        const char* what;
        const char* native;
        std::vector<Value> args;
        std::optional<Heard> heard;
    } cases[] = {
        {"slot 0 once at a point",
         "playscriptaudioslotoneshotfrompos",
         {at, I(0)},
         Heard{"#14054", w, 0.9f, 30, v90, -1, 0}},
        {"volume 200",
         "playscriptaudioslotoneshotfrompos",
         {at, I(0), I(200)},
         Heard{"#14054", w, 0.9f, 30, 1.0f, -1, 0}},
        {"range 12, volume -1",
         "playscriptaudioslotoneshotfrompos",
         {at, I(0), I(-1), I(12)},
         Heard{"#14054", w, 0.9f, 12, v90, -1, 0}},
        {"slot as a real",
         "playscriptaudioslotoneshotfrompos",
         {at, Value::fromReal(1.9)},
         Heard{"#14070", w, 0.9f, 30, 70.0f / 127, -1, 1}},
        {"no row",
         "playscriptaudioslotoneshotfromentity",
         {Value::fromString("HUNTER01"), I(3)},
         Heard{"#99", hunterFeet, 0.9f, 40, 1.0f, -1, 3}},
        {"looped on the player",
         "playscriptaudioslotloopedfromentity",
         {Value::fromString("player"), I(2)},
         Heard{"#14068", {4, 0, 7}, 0.9f, 30, 1.0f, 2, -1}},
        {"once at a point",
         "playaudiooneshotfrompos",
         {at, I(14054), I(64), I(150)},
         Heard{"#14054", w, 0.7f, 15, 64.0f / 127, -1, -1}},
        {"range 0",
         "playaudiooneshotfrompos",
         {at, I(14054), I(64), I(0)},
         Heard{"#14054", w, 0.7f, 30, 64.0f / 127, -1, -1}},
        {"range -5",
         "playaudiooneshotfrompos",
         {at, I(14054), I(64), I(-5)},
         Heard{"#14054", w, 0.7f, 30, 64.0f / 127, -1, -1}},
        {"volume 300",
         "playaudiooneshotfrompos",
         {at, I(14054), I(300)},
         Heard{"#14054", w, 0.7f, 30, 1.0f, -1, -1}},
        {"volume -4",
         "playaudiooneshotfrompos",
         {at, I(14054), I(-4)},
         Heard{"#14054", w, 0.7f, 30, 0.0f, -1, -1}},
        {"no volume", "playaudiooneshotfrompos", {at, I(14054)}, Heard{"#14054", w, 0.7f, 30, 1.0f, -1, -1}},
        {"id -3", "playaudiooneshotfrompos", {at, I(-3)}, Heard{"#-3", w, 0.7f, 30, 1.0f, -1, -1}},
        {"id as a real",
         "playaudiooneshotfrompos",
         {at, Value::fromReal(7.9)},
         Heard{"#7", w, 0.7f, 30, 1.0f, -1, -1}},
        {"once at a hunter",
         "playaudiooneshotfromentity",
         {Value::fromEntity(hunter), I(5)},
         Heard{"#5", hunterFeet, 0.7f, 30, 1.0f, -1, -1}},
        {"slot 8", "playscriptaudioslotoneshotfrompos", {at, I(8)}, std::nullopt},
        {"slot -1", "playscriptaudioslotoneshotfrompos", {at, I(-1)}, std::nullopt},
        {"slot 2^32", "playscriptaudioslotoneshotfrompos", {at, I(int64_t(1) << 32)}, std::nullopt},
        {"unloaded slot", "playscriptaudioslotoneshotfrompos", {at, I(4)}, std::nullopt},
        {"unknown name",
         "playscriptaudioslotoneshotfromentity",
         {Value::fromString("nobody"), I(0)},
         std::nullopt},
        {"handle 0", "playscriptaudioslotloopedfromentity", {Value::fromEntity(0), I(0)}, std::nullopt},
        {"handle count + 1",
         "playaudiooneshotfromentity",
         {Value::fromEntity(uint32_t(count + 1)), I(5)},
         std::nullopt},
        {"handle 2^32 + 1", "playaudiooneshotfromentity", {farHandle, I(5)}, std::nullopt},
        {"a number for an entity", "playaudiooneshotfromentity", {I(1), I(5)}, std::nullopt},
    };
    // The queue, the slot end times and the emitter snapshot are reset for each case, so every
    // case sees only its own effects.
    for (const Case& c : cases) {
        runtime.soundQueue.clear();
        runtime.audioSlotEnds.fill(-1.0f);
        const std::array<Game::ScriptAudio::Emitter, 4> before = runtime.ambience.emitters;
        // Every play native returns Nil, whether or not it queued anything.
        EXPECT_TRUE(level.callNative(c.native, c.args).kind == Game::Script::ValueKind::Nil) << c.what;
        // A rejected play must also leave the ambience emitters exactly as they were.
        if (!c.heard) {
            EXPECT_TRUE(runtime.soundQueue.empty()) << c.what;
            EXPECT_TRUE(sameEmitters(runtime.ambience.emitters, before)) << c.what;
            continue;
        }
        ASSERT_EQ(runtime.soundQueue.size(), 1u) << c.what;
        expectHeard(runtime.soundQueue[0], *c.heard, c.what);
        // A slot played once counts as playing for 0.1 s, until the session times it by the sound.
        for (int32_t slot = 0; slot < 8; ++slot)
            EXPECT_EQ(runtime.audioSlotEnds[size_t(slot)], slot == c.heard->timedSlot ? 4.1f : -1.0f)
                << c.what;
    }
}

TEST(ScriptSounds, SlotsStartTheAmbienceEmitters) {
    Loaded level;
    Game::LevelRuntime& runtime = *level.runtime;
    // Clock 2.5 becomes the emitter's start time.
    runtime.clock = 2.5f;
    runtime.playerSnapshot.position = {4, 0, 7};
    level.callNative("loadscriptaudioslot", {I(0), I(14054)});
    level.callNative("loadscriptaudioslot", {I(1), I(14068)});
    // An id beyond 32 bits is stored whole, not cut down to 14054.
    level.callNative("loadscriptaudioslot", {I(2), I((int64_t(1) << 32) + 14054)});
    const std::array<Game::ScriptAudio::Emitter, 4>& emitters = runtime.ambience.emitters;
    const Game::ScriptAudio::Emitter& a = emitters[Game::ScriptAudio::A];
    const Game::ScriptAudio::Emitter& b = emitters[Game::ScriptAudio::B];
    const Math::Vector3 p{3, 1, -2};

    // Emitter A at the point, with the sound's defaults, 37 ticks late and a 4-tick fade.
    level.callNative("playscriptaudioslotoneshotfrompos", {Value::fromVector(p), I(0)});
    EXPECT_TRUE(a.active);
    EXPECT_EQ(a.entity, 0u);
    EXPECT_EQ(a.position, runtime.toWorld(p));
    // Volume 90 and range 30 are slot 0's sound defaults, the same values the queue test expects.
    EXPECT_EQ(a.volume, 90);
    EXPECT_EQ(a.range, 30);
    EXPECT_EQ(a.startTime, 2.5f);
    EXPECT_EQ(a.delayTicks, 37);
    EXPECT_EQ(a.fadeTicks, 4);
    // The script's own volume and range reach the emitter unclamped.
    level.callNative("playscriptaudioslotoneshotfrompos", {Value::fromVector(p), I(0), I(200), I(7)});
    EXPECT_EQ(a.volume, 200);
    EXPECT_EQ(a.range, 7);
    // The queued copy is clamped to full volume while the emitter keeps 200.
    EXPECT_FLOAT_EQ(runtime.soundQueue.back().volume, 1.0f);

    // Emitter B follows the player, while the queued sound stays where he stood.
    level.callNative("playscriptaudioslotloopedfromentity", {Value::fromString("player"), I(1)});
    EXPECT_TRUE(b.active);
    // An emitter that follows an entity stores the entity's handle and a kNowhere height instead
    // of a point.
    EXPECT_EQ(b.entity, runtime.playerHandle);
    EXPECT_EQ(b.position.y, Game::ScriptAudio::kNowhere);
    EXPECT_EQ(b.volume, 127);
    EXPECT_EQ(b.delayTicks, 33);
    EXPECT_EQ(runtime.soundQueue.back().position, (Math::Vector3{4, 0, 7}));

    // A number beyond 32 bits is no scripted sound: queued as it is, emitters untouched.
    const std::array<Game::ScriptAudio::Emitter, 4> before = emitters;
    level.callNative("playscriptaudioslotoneshotfrompos", {Value::fromVector(p), I(2), I(-1), I(-1)});
    // The name spells out the full 64-bit id, 2^32 + 14054 = 4294981350. Range 40 matches the
    // queue test's id that has no row.
    EXPECT_EQ(runtime.soundQueue.back().name, "#4294981350");
    EXPECT_FLOAT_EQ(runtime.soundQueue.back().range, 40.0f);
    EXPECT_TRUE(sameEmitters(emitters, before));
}

TEST(ScriptSounds, SlotsLoadEmptyAndEnd) {
    Loaded level;
    Game::LevelRuntime& runtime = *level.runtime;
    // Wrapping the query lets out-of-range slots be asked about too.
    const auto loaded = [&](int64_t slot) { return level.callNative("isscriptaudioslotloaded", {I(slot)}); };
    // The answer is a Boolean value even for an empty slot.
    EXPECT_EQ(loaded(0).kind, Game::Script::ValueKind::Boolean);
    EXPECT_FALSE(loaded(0).truth());

    // Loads into slots outside 0..7 are ignored, leaving all eight slots empty, which -1 marks.
    level.callNative("loadscriptaudioslot", {I(8), I(14054)});
    level.callNative("loadscriptaudioslot", {I(-1), I(14054)});
    EXPECT_EQ(runtime.scriptAudioSlots, (std::array<int64_t, 8>{-1, -1, -1, -1, -1, -1, -1, -1}));
    // A real id has its fraction dropped.
    level.callNative("loadscriptaudioslot", {I(7), Value::fromReal(14054.7)});
    EXPECT_EQ(runtime.scriptAudioSlots[7], 14054);
    EXPECT_TRUE(loaded(7).truth());
    // Asking about slot 8 or slot -1 answers false rather than failing.
    EXPECT_FALSE(loaded(8).truth());
    EXPECT_FALSE(loaded(-1).truth());

    // A negative number empties the slot: later plays of it do nothing.
    level.callNative("loadscriptaudioslot", {I(7), I(-9)});
    EXPECT_EQ(runtime.scriptAudioSlots[7], -1);
    EXPECT_FALSE(loaded(7).truth());
    // Playing an emptied slot queues nothing.
    level.callNative("playscriptaudioslotoneshotfrompos", {Value::fromVector({}), I(7)});
    EXPECT_TRUE(runtime.soundQueue.empty());

    // The stop list takes any number, cut to 32 bits; the session decides what it stops.
    for (const int64_t slot : {int64_t(1), int64_t(9), (int64_t(1) << 32) + 3})
        level.callNative("endscriptaudioslotlooped", {I(slot)});
    // 9 is kept even though no slot 9 exists, and 2^32 + 3 arrives as 3.
    EXPECT_EQ(runtime.silencedScriptSlots, (std::vector<int32_t>{1, 9, 3}));
}

TEST(ScriptSounds, ScriptsQueueBeyondTheRuntimesOwnLimit) {
    Loaded level;
    Game::LevelRuntime& runtime = *level.runtime;
    level.callNative("loadscriptaudioslot", {I(0), I(14054)});
    // Each round queues one plain sound and one slot sound, 100 in all, well past the runtime's
    // own limit.
    for (int i = 0; i < 50; ++i) {
        level.callNative("playaudiooneshotfrompos", {Value::fromVector({}), I(i)});
        level.callNative("playscriptaudioslotoneshotfromentity", {Value::fromString("player"), I(0)});
    }
    EXPECT_EQ(runtime.soundQueue.size(), 100u);
    // The runtime's own queueing still stops at 64.
    runtime.queueSound("x", {}, 0.5f, true, 30.0f);
    EXPECT_EQ(runtime.soundQueue.size(), 100u);
}

// ---- Hunter voices

TEST(HunterVoices, VoiceConstantsNameThePrefix) {
    // Per the table: only a lowercase voice_ prefix, then a name, optional digits, voice and
    // optional digits, yields a prefix. Both digit groups carry over, text after the second voice
    // is kept verbatim before the final underscore, and voice_tramp1voice1 yields nothing.
    const std::pair<const char*, const char*> cases[] = {
        {"voice_hooded1voice2", "SFX_H1V2_"},
        {"voice_hoodedvoice", "SFX_HV_"},
        {"voice_dorura12voice3", "SFX_X12V3_"},
        {"voice_hooded1", ""},
        {"voice_hooded", ""},
        {"voice_hoodedv", ""},
        {"voice_", ""},
        {"Voice_hooded1voice2", ""},
        {"voice_tramp1voice1", ""},
        {"voice_police1voice1voice2", "SFX_P1V1voice2_"},
    };
    for (const auto& [name, prefix] : cases)
        EXPECT_EQ(Game::voicePrefixOfConstant(name), prefix) << name;
}

TEST(HunterVoices, VoiceIdsPickTheGreatestMatchingName) {
    Loaded level;
    Game::LevelRuntime& runtime = *level.runtime;
    Game::Hunter& hunter = *runtime.entity(runtime.findEntity("hunter01"))->hunter;
    // An id may be held by several constants; the voice comes from the one whose name sorts
    // greatest. A constant that yields no prefix, or an id no constant holds, leaves the old voice
    // in place.
    struct Case {
        const char* what;
        Value id;
        const char* voice;
    } cases[] = {
        {"7: voice_hooded1voice2 sorts after voice_bunny2voice1", I(7), "SFX_H1V2_"},
        {"7.9 as a real", Value::fromReal(7.9), "SFX_H1V2_"},
        {"8: no digits", I(8), "SFX_HV_"},
        {"9: no second voice", I(9), "SFX_P1V1_"},
        {"no such constant", I(12345), "SFX_P1V1_"},
    };
    for (const Case& c : cases) {
        // The voice is reset before each case, so a case that changes nothing shows the reset
        // value.
        hunter.voice = "SFX_P1V1_";
        level.callNative("aisetentityvoiceid", {Value::fromString("Hunter01"), c.id});
        EXPECT_EQ(hunter.voice, c.voice) << c.what;
    }
    // Cleared first, so any write to hunter01 by the player call or the handle 0 call would show.
    hunter.voice.clear();
    level.callNative("aisetentityvoiceid", {Value::fromEntity(runtime.findEntity("player")), I(7)});
    level.callNative("aisetentityvoiceid", {Value::fromEntity(0), I(7)});
    EXPECT_EQ(hunter.voice, "");
}

TEST(HunterVoices, CommunicationsSayTheVoicesLine) {
    Loaded level;
    Game::LevelRuntime& runtime = *level.runtime;
    Game::Hunter& hunter = *runtime.entity(runtime.findEntity("hunter01"))->hunter;
    // Lines are voiced 1.65 above the hunter's feet.
    const Math::Vector3 mouth = hunter.feet() + Math::Vector3{0, 1.65f, 0};
    // The cases run in order against one hunter, and the repeated seeYou finds nothing only
    // because the earlier case spoke it. A line picks one of its voice's samples, named with the
    // line as upper-case words. An unknown line, an empty voice, disabled speech or a voice with
    // no samples for the line queues nothing.
    struct Case {
        const char* what;
        const char* voice;
        bool speaks;
        const char* line;
        std::set<std::string> samples; // empty: nothing queued
    } cases[] = {
        {"Alert", "SFX_H1V2_", true, "Alert", {"SFX_H1V2_ALERT_01", "SFX_H1V2_ALERT_02"}},
        {"seeYou", "SFX_H1V2_", true, "seeYou", {"SFX_H1V2_SEE_YOU_01"}},
        {"CallForBackup", "SFX_H1V2_", true, "CallForBackup", {"SFX_H1V2_CALL_FOR_BACKUP_01"}},
        {"OK", "SFX_H1V2_", true, "OK", {"SFX_H1V2_O_K_01"}},
        {"seeYou again within 60 s: nothing to pick", "SFX_H1V2_", true, "seeYou", {}},
        {"no voice", "", true, "Alert", {}},
        {"speech disabled", "SFX_H1V2_", false, "Alert", {}},
        {"unknown line", "SFX_H1V2_", true, "Goodbye", {}},
        {"another voice", "SFX_H1V1_", true, "Alert", {}},
    };
    for (const Case& c : cases) {
        runtime.soundQueue.clear();
        hunter.voice = c.voice;
        hunter.speechEnabled = c.speaks;
        level.callNative("aiplaycommunication", {Value::fromString("hunter01"), Value::fromString(c.line)});
        if (c.samples.empty()) {
            EXPECT_TRUE(runtime.soundQueue.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(runtime.soundQueue.size(), 1u) << c.what;
        const QueuedSound& sound = runtime.soundQueue[0];
        EXPECT_TRUE(c.samples.count(sound.name)) << c.what << ": " << sound.name;
        EXPECT_EQ(sound.position, mouth) << c.what;
        EXPECT_FLOAT_EQ(sound.priority, 0.8f) << c.what;
        EXPECT_FLOAT_EQ(sound.range, 30.0f) << c.what;
        EXPECT_EQ(sound.positional, 1) << c.what;
    }
}

// ---- Hunter footsteps

struct Walker {
    // Pairs a hunter with the fake body whose clip the tests set.
    Game::Hunter& hunter;
    TestSupport::FakeBody& body;
};

class Footsteps : public ::testing::Test {
protected:
    Loaded level;
    Game::LevelRuntime& runtime = *level.runtime;

    // The player stands at the origin, so each walker's distance is simply its x coordinate.
    Footsteps() { runtime.playerSnapshot.position = {0, 0, 0}; }

    // Adds a hunter at the given feet with every footstep clip on its body. A non-empty type is
    // recorded as the hunter's character type, which footsteps read.
    Walker walker(const std::string& name, const Math::Vector3& feet, const std::string& type = "") {
        Game::Hunter& hunter = level.addHunter(name, feet);
        TestSupport::FakeBody& body = TestLevel::body(hunter);
        for (const auto& [clip, data] : TestSupport::footstepClips())
            body.clips[clip] = data;
        if (!type.empty())
            runtime.hunterCharacterTypes[&hunter] = type;
        return {hunter, body};
    }

    // One call at the clip's phase; the steps it queued.
    std::vector<QueuedSound> at(Walker& w, const std::string& clip, float phase) {
        w.body.current = clip;
        // Clip time is the phase times the clip's duration, so phases above 1 or below 0 give
        // times outside the clip.
        w.body.clipTime = phase * w.body.clipDuration(clip);
        const size_t before = runtime.soundQueue.size();
        runtime.hunterFootsteps(w.hunter);
        // Only the sounds added by this call are returned.
        return {runtime.soundQueue.begin() + std::ptrdiff_t(before), runtime.soundQueue.end()};
    }
    // The first call only sets the hunter's phase; the count comes from the second.
    size_t stepsFrom(Walker& w, const std::string& clip, float p, float q) {
        at(w, clip, p);
        return at(w, clip, q).size();
    }
};

TEST_F(Footsteps, StepsFallOnAQuarterAndThreeQuartersOfTheCycle) {
    // Steps fall where the phase passes 0.25 or 0.75 going forward, wrapping past 1. Starting on a
    // point does not count it but ending on one does (0.25 to 0.74 gives none, 0 to 0.25 gives
    // one). 0.2 to 0.1, which wraps past both points, still gives a single step.
    const struct Case {
        float p, q;
        size_t steps;
    } cases[] = {
        {0.1f, 0.3f, 1}, {0.3f, 0.8f, 1}, {0.3f, 0.5f, 0}, {0.25f, 0.74f, 0}, {0.0f, 0.25f, 1},
        {0.7f, 0.1f, 1}, {0.8f, 0.3f, 1}, {0.8f, 0.1f, 0}, {0.76f, 0.24f, 0}, {0.2f, 0.1f, 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets a fresh hunter so it inherits no other case's phase.
        Walker w = walker("w" + std::to_string(n++), {1, 0, 0});
        EXPECT_EQ(stepsFrom(w, "Walk_Fwd", c.p, c.q), c.steps) << c.p << " -> " << c.q;
    }
    // Elapsed time beyond the duration wraps; a negative time counts as 0.
    Walker w = walker("long", {1, 0, 0});
    // 3.1 wraps to 0.1 and 4.3 to 0.3, crossing 0.25 once.
    at(w, "Walk_Fwd", 3.1f);
    EXPECT_EQ(at(w, "Walk_Fwd", 4.3f).size(), 1u);
    EXPECT_EQ(at(w, "Walk_Fwd", -2.0f).size(), 1u); // 0.3 -> 0: wrapped past 0.75
}

TEST_F(Footsteps, LoudnessAndRangeFollowTheClipAndTheCharacter) {
    // The clip sets the base volume and range: sneak 12 and 10, walk 25 and 20, run 60 and 20. A
    // hunter at or beyond the range is silent. The character type, matched without regard to case,
    // scales the step: Journalist halves volume and raises pitch by 1.3, TRAMP and dorura halve
    // volume (25 becoming 13) at pitch 0.8, and POLICE changes nothing.
    const struct Case {
        const char* clip;
        const char* type;
        float distance;
        float volume; // 0: no step
        float range;
        float pitchFactor;
    } cases[] = {
        {"Sneak_Walk_Fwd", "", 9.9f, 12, 10, 1.0f},    {"Sneak_Walk_Fwd", "", 10.0f, 0, 10, 1.0f},
        {"Walk_Fwd", "", 5.0f, 25, 20, 1.0f},          {"Run_Fwd", "", 19.9f, 60, 20, 1.0f},
        {"Run_Fwd", "", 20.0f, 0, 20, 1.0f},           {"Run_Fwd", "Journalist", 5.0f, 30, 20, 1.3f},
        {"Run_Fwd", "JOURNALIST", 5.0f, 30, 20, 1.3f}, {"Sneak_Walk_Fwd", "TRAMP", 5.0f, 6, 10, 0.8f},
        {"Walk_Fwd", "dorura", 5.0f, 13, 20, 0.8f},    {"Walk_Fwd", "POLICE", 5.0f, 25, 20, 1.0f},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string what = std::string(c.clip) + " " + c.type + " at " + std::to_string(c.distance);
        Walker w = walker("w" + std::to_string(n++), {c.distance, 0, 0}, c.type);
        // Going from 0.1 to 0.3 crosses 0.25, giving exactly one step.
        at(w, c.clip, 0.1f);
        const std::vector<QueuedSound> steps = at(w, c.clip, 0.3f);
        if (c.volume == 0) {
            EXPECT_TRUE(steps.empty()) << what;
            continue;
        }
        ASSERT_EQ(steps.size(), 1u) << what;
        const QueuedSound& step = steps[0];
        EXPECT_FLOAT_EQ(step.volume, c.volume / 127.0f) << what;
        EXPECT_FLOAT_EQ(step.range, c.range) << what;
        // Pitch is the type's factor times a random jitter of at most 16/256 either way.
        EXPECT_GE(step.pitch, c.pitchFactor * (1.0f - 16.0f / 256)) << what;
        EXPECT_LE(step.pitch, c.pitchFactor * (1.0f + 16.0f / 256)) << what;
        // Steps sound 0.25 above the feet.
        EXPECT_EQ(step.position, (w.hunter.feet() + Math::Vector3{0, 0.25f, 0})) << what;
        EXPECT_FLOAT_EQ(step.priority, 0.3f) << what;
        EXPECT_EQ(step.positional, 1) << what;
        EXPECT_EQ(step.attenuated, 1) << what;
        EXPECT_EQ(step.slot, -1) << what;
        EXPECT_EQ(step.timedSlot, -1) << what;
        EXPECT_EQ(step.weaponKind, -1) << what;
        EXPECT_EQ(step.eventCode, 0) << what;
    }
}

TEST_F(Footsteps, SampleAndPitchAreTheGeneratorsNextTwoOutputs) {
    Walker w = walker("w", {2, 0, 0}, "Journalist");
    at(w, "Run_Fwd", 0.6f);
    for (int k = 0; k < 6; ++k) {
        // A copy of the generator predicts this call's draws: the first picks the sample and the
        // second the pitch.
        std::mt19937 reference = runtime.random;
        const uint32_t g = reference();
        const uint32_t h = reference();
        // Starting from 0.6 and alternating 0.3 and 0.8, each call crosses exactly one step point.
        const std::vector<QueuedSound> steps = at(w, "Run_Fwd", k % 2 ? 0.8f : 0.3f);
        ASSERT_EQ(steps.size(), 1u);
        // The core floor has no class of its own: class 0, samples 79 to 83.
        EXPECT_EQ(steps[0].name, "#" + std::to_string(79 + g % 5));
        // h % 33 - 16 gives a jitter of -16 to 16 steps of 1/256, scaled by the Journalist factor
        // 1.3.
        EXPECT_FLOAT_EQ(steps[0].pitch, (1.0f + float(int(h % 33) - 16) / 256.0f) * 1.3f);
        // The generators still agree afterwards, so each step takes exactly two draws.
        EXPECT_EQ(runtime.random(), reference());
    }
}

TEST_F(Footsteps, TheFloorPicksTheSamples) {
    // z 50 is the class-2 floor (99 to 103), z -50 the class without footsteps; z 30 lies over a gap.
    const struct Case {
        const char* what;
        Math::Vector3 feet;
        int first; // -1: no step
        int last;
    } path[] = {
        {"core floor", {0, 0, 0}, 79, 83},        {"steel floor", {0, 0, 50}, 99, 103},
        {"gap after steel", {0, 0, 30}, 99, 103}, {"soft floor", {0, 0, -50}, -1, -1},
        {"gap after soft", {0, 0, -30}, -1, -1},  {"back on the core floor", {1, 0, 0}, 79, 83},
    };
    Walker w = walker("w", {0, 0, 0});
    at(w, "Walk_Fwd", 0.1f);
    float phase = 0.1f;
    // Over a gap, the floor class last walked on is kept: steel's samples after steel, and silence
    // after the soft floor.
    for (const Case& c : path) {
        // Feet are set through position, which sits groundOffset above them.
        w.hunter.position = c.feet + Math::Vector3{0, w.hunter.groundOffset, 0};
        // The player moves along with the hunter, so every step stays in range.
        runtime.playerSnapshot.position = c.feet;
        // Toggling between 0.8 and 0.3 makes each call cross one step point.
        phase = phase < 0.5f ? 0.8f : 0.3f;
        const std::vector<QueuedSound> steps = at(w, "Walk_Fwd", phase);
        if (c.first < 0) {
            EXPECT_TRUE(steps.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(steps.size(), 1u) << c.what;
        // Sample names are # followed by the number.
        const int sample = std::stoi(steps[0].name.substr(1));
        EXPECT_GE(sample, c.first) << c.what;
        EXPECT_LE(sample, c.last) << c.what;
    }
}

TEST_F(Footsteps, StandingDeadAndNewClipsOnlyResynchronise) {
    Walker w = walker("w", {1, 0, 0});
    at(w, "Walk_Fwd", 0.1f);
    // An idle clip queues nothing and sets the phase to -1, the mark for an unsynchronised hunter.
    EXPECT_TRUE(at(w, "Idle", 0.5f).empty());
    EXPECT_EQ(runtime.footstepStates.at(&w.hunter).phase, -1.0f);
    EXPECT_TRUE(at(w, "Walk_Fwd", 0.3f).empty()); // only records
    EXPECT_EQ(at(w, "Walk_Fwd", 0.8f).size(), 1u);

    // A new clip takes its phase without a step, however far it is.
    EXPECT_TRUE(at(w, "Run_Fwd", 0.3f).empty());
    EXPECT_EQ(at(w, "Run_Fwd", 0.8f).size(), 1u);

    // A clip the body lacks (duration 0) and the dead stop the clock.
    EXPECT_TRUE(at(w, "Walk_Backwards", 0.0f).empty());
    EXPECT_EQ(runtime.footstepStates.at(&w.hunter).phase, -1.0f);
    // This gives the hunter a phase again, so the empty result at 0.3 below is due to death alone.
    at(w, "Run_Fwd", 0.1f);
    w.hunter.state = Game::HunterState::Dead;
    EXPECT_TRUE(at(w, "Run_Fwd", 0.3f).empty());
    EXPECT_EQ(runtime.footstepStates.at(&w.hunter).phase, -1.0f);
}

TEST_F(Footsteps, AFullQueueDropsTheStepButNotItsDraws) {
    Walker w = walker("w", {1, 0, 0});
    at(w, "Walk_Fwd", 0.1f);
    // Filling the queue to its limit with default sounds makes the step's queueing refuse.
    runtime.soundQueue.resize(Game::LevelRuntime::kSoundQueueLimit);
    std::mt19937 reference = runtime.random;
    // The dropped step still uses its two draws, which the generator's state afterwards confirms.
    reference.discard(2);
    EXPECT_TRUE(at(w, "Walk_Fwd", 0.3f).empty());
    EXPECT_EQ(runtime.soundQueue.size(), Game::LevelRuntime::kSoundQueueLimit);
    EXPECT_EQ(runtime.random(), reference());
}

TEST_F(Footsteps, TheHunterPassStepsExceptForHuntersHeldStill) {
    Walker w = walker("w", {1, 0, 0});
    // During a cutscene the update pass skips footsteps for hunters not listed as actors, so no
    // footstep state is made for w.
    runtime.cutsceneActive = true;
    level.update(0.1f);
    EXPECT_FALSE(runtime.footstepStates.count(&w.hunter));
    // Listing w as an actor lets the pass reach it and record its footstep state.
    runtime.cutsceneActors = {"w"};
    level.update(0.1f);
    EXPECT_TRUE(runtime.footstepStates.count(&w.hunter));
}

} // namespace
