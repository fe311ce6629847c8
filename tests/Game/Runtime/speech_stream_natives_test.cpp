// The director's and hunters' speech natives, the script audio slots' completion and the scripted
// stream's load and clip requests.
#include "Game/Runtime/level_runtime.h"
#include "tests/support/entity_natives_level.h"
#include "tests/support/native_values.h"
#include "tests/support/test_level_sound_effects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Game::Script::Value;
using Game::Script::ValueKind;
using TestSupport::EntityNativesLevel;
using namespace TestSupport::NativeValues;

// A non-integer answer is recorded as a failure, but its integer field is still returned so the
// caller's comparison runs.
int64_t integerOf(const Value& value) {
    EXPECT_EQ(value.kind, ValueKind::Integer);
    return value.integer;
}

// Reads a boolean answer as its integer field being non-zero.
bool truthOf(const Value& value) {
    EXPECT_EQ(value.kind, ValueKind::Boolean);
    return value.integer != 0;
}

// Each load answers 1 and records both the number and the file it names; neighbouring numbers can
// share a folder, as 76 and 77 do.
TEST(ScriptedStream, NumbersNameTheirFiles) {
    EntityNativesLevel s;
    const struct {
        int64_t number;
        const char* path;
    } streams[] = {
        {73, "audio/PC/SCRIPTED/TRAIN/TRAIN1.RIB"},      {75, "audio/PC/SCRIPTED/TRAIN/TRAIN3.RIB"},
        {76, "audio/PC/SCRIPTED/STREAM76/STREAM76.RIB"}, {77, "audio/PC/SCRIPTED/STREAM76/STREAM77.RIB"},
        {78, "audio/PC/SCRIPTED/CRAPPER/CRAPPER.RIB"},   {82, "audio/PC/SCRIPTED/DIRECT/DIRECT.RIB"},
        {86, "audio/PC/SCRIPTED/MALLTV/MALLTV.RIB"},
    };
    for (const auto& stream : streams) {
        EXPECT_EQ(integerOf(s.call("loadfrontendaudiostream", {I(stream.number)})), 1) << stream.number;
        EXPECT_EQ(s.runtime.frontEndStreamNumber, stream.number);
        EXPECT_EQ(s.runtime.frontEndStreamPath, stream.path);
    }
}

// The load keeps a pending clip for the stream already loaded and drops it for another; numbers outside
// the streams and clips outside 0..127 answer 0 and change nothing.
TEST(ScriptedStream, LoadsAndClipRequests) {
    // frontEndStreamVolume holds the pending clip number, and is −1 while none has been asked for.
    EntityNativesLevel s;
    Game::LevelRuntime& r = s.runtime;
    // −1 means no stream is loaded, so a clip request answers 0.
    EXPECT_EQ(r.frontEndStreamNumber, -1);
    EXPECT_EQ(integerOf(s.call("playfrontendaudiostreamoneshot", {I(5)})), 0) << "no stream loaded";
    EXPECT_EQ(r.frontEndStreamVolume, -1);

    EXPECT_EQ(integerOf(s.call("loadfrontendaudiostream", {I(73)})), 1);
    EXPECT_EQ(r.frontEndStreamPath, "audio/PC/SCRIPTED/TRAIN/TRAIN1.RIB");
    EXPECT_EQ(r.frontEndStreamVolume, -1);
    EXPECT_EQ(integerOf(s.call("playfrontendaudiostreamoneshot", {I(5)})), 1);
    EXPECT_EQ(r.frontEndStreamVolume, 5);

    // The session has taken the path; loading the same number again asks for nothing new.
    r.frontEndStreamPath.clear();
    EXPECT_EQ(integerOf(s.call("loadfrontendaudiostream", {I(73)})), 1);
    EXPECT_EQ(r.frontEndStreamPath, "");
    EXPECT_EQ(r.frontEndStreamVolume, 5);

    // 72 and 87 lie just outside the numbers that load. 73 plus 2^32 is refused rather than cut to
    // 32 bits, and a string or nil is refused too.
    for (const Value& number : {I(72), I(87), I(-1), I(73 + (int64_t(1) << 32)), S("73"), NIL}) {
        EXPECT_EQ(integerOf(s.call("loadfrontendaudiostream", {number})), 0);
        EXPECT_EQ(r.frontEndStreamNumber, 73);
        EXPECT_EQ(r.frontEndStreamVolume, 5);
    }
    // Clips must lie in 0..127, and like stream numbers they are not cut to 32 bits.
    for (const Value& clip : {I(128), I(-1), I(int64_t(1) << 32)}) {
        EXPECT_EQ(integerOf(s.call("playfrontendaudiostreamoneshot", {clip})), 0) << clip.integer;
        EXPECT_EQ(r.frontEndStreamVolume, 5);
    }
    EXPECT_EQ(integerOf(s.call("playfrontendaudiostreamoneshot", {I(127)})), 1);
    EXPECT_EQ(integerOf(s.call("playfrontendaudiostreamoneshot", {R(0.9)})), 1) << "a real is cut to 0";
    EXPECT_EQ(r.frontEndStreamVolume, 0);

    // A real stream number is cut the same way, so 74.5 loads stream 74.
    EXPECT_EQ(integerOf(s.call("loadfrontendaudiostream", {R(74.5)})), 1);
    EXPECT_EQ(r.frontEndStreamPath, "audio/PC/SCRIPTED/TRAIN/TRAIN2.RIB");
    EXPECT_EQ(r.frontEndStreamVolume, -1) << "a new stream drops the pending clip";
}

TEST(ScriptAudioSlots, CompletedOutsideTheSlotsAndAfterTheOneShotWindow) {
    EntityNativesLevel s;
    Game::LevelRuntime& r = s.runtime;
    // Slot 8, a negative slot, a value past 32 bits and nil all answer as completed, as does a
    // slot that was never played.
    for (const Value& slot : {I(8), I(-1), I(int64_t(1) << 32), NIL})
        EXPECT_TRUE(truthOf(s.call("isscriptaudioslotcompleted", {slot})));
    EXPECT_TRUE(truthOf(s.call("isscriptaudioslotcompleted", {I(2)}))) << "never played";

    r.clock = 12.0f;
    s.call("loadscriptaudioslot", {I(2), I(14)});
    // A one-shot started at clock 12 stays pending for 0.1 s: at 12.09 it is not completed, and at
    // 12.1 it is.
    s.call("playscriptaudioslotoneshotfrompos", {V(1, 0, 1), I(2), I(100), I(10)});
    const struct {
        float clock;
        bool completed;
    } times[] = {{12.0f, false}, {12.09f, false}, {12.1f, true}, {20.0f, true}};
    for (const auto& at : times) {
        r.clock = at.clock;
        EXPECT_EQ(truthOf(s.call("isscriptaudioslotcompleted", {I(2)})), at.completed) << at.clock;
        EXPECT_TRUE(truthOf(s.call("isscriptaudioslotcompleted", {I(3)}))) << "another slot";
    }

    // Once the session starts the sound, the slot runs for the sound's length.
    r.clock = 30.0f;
    s.call("playscriptaudioslotoneshotfrompos", {V(1, 0, 1), I(2), I(100), I(10)});
    // The length counts from the current clock, so the slot ends at 30 + 2 = 32.
    r.setAudioSlotEnd(2, 2.0f);
    r.clock = 31.9f;
    // A real slot of 2.7 is cut to slot 2.
    EXPECT_FALSE(truthOf(s.call("isscriptaudioslotcompleted", {R(2.7)})));
    r.clock = 32.0f;
    EXPECT_TRUE(truthOf(s.call("isscriptaudioslotcompleted", {I(2)})));
}

TEST(DirectorSpeech, QueuesIdsAndSetsTheCaptionTime) {
    EntityNativesLevel s;
    Game::LevelRuntime& r = s.runtime;
    EXPECT_FALSE(truthOf(s.call("isdirectorspeechplaying")));
    // The first argument is ignored, and only the id is queued.
    s.call("playdirectorspeech", {I(0), I(30)});
    EXPECT_EQ(r.directorSpeechQueue, std::vector<int32_t>{30});
    EXPECT_TRUE(truthOf(s.call("isdirectorspeechplaying")));
    // (2^32) + 31 keeps 31, and 0xFFFFFFFF becomes −1 as a signed 32-bit id.
    s.call("playdirectorspeech", {S("ignored"), I((int64_t(1) << 32) + 31)});
    s.call("playdirectorspeech", {NIL, I(0xFFFFFFFFll)});
    EXPECT_EQ(r.directorSpeechQueue, (std::vector<int32_t>{30, 31, -1})) << "ids keep their low 32 bits";
    r.directorSpeechPlaying = false; // the session's answer once nothing plays
    // The answer follows the flag, not the queue, which still holds three ids.
    EXPECT_FALSE(truthOf(s.call("isdirectorspeechplaying")));

    // The time is given in milliseconds, so 2500 gives 2.5 s.
    s.call("setdirectorspeechtime", {I(2500)});
    EXPECT_FLOAT_EQ(r.captionTime, 2.5f);
    // A real is cut to whole milliseconds first, so 750.9 gives 0.75 rather than 0.7509.
    s.call("setdirectorspeechtime", {R(750.9)});
    EXPECT_FLOAT_EQ(r.captionTime, 0.75f);
}

TEST(HunterSpeech, PlayingWhileAnyTimedMessageShows) {
    EntityNativesLevel s;
    Game::ScreenMessages& messages = s.runtime.screenMessages;
    EXPECT_FALSE(truthOf(s.call("ishunterspeechplaying")));
    messages.messageKey = "SUBTITLE_1"; // a subtitle, no hunter speaks
    messages.messageRemaining = 0.5f;
    // Any message with time left counts, whatever its key.
    EXPECT_TRUE(truthOf(s.call("ishunterspeechplaying")));
    // Ticking away the last 0.5 s ends it.
    messages.tick(0.5f);
    EXPECT_FALSE(truthOf(s.call("ishunterspeechplaying")));
}

// Every refusal answers -1 and queues nothing; the one sample of the specific speech plays at the
// hunter's head, and is not picked again 10 s later.
TEST(HunterSpeech, SpecificLinesOfALivingHunterInItsVoice) {
    EntityNativesLevel s;
    Game::LevelRuntime& r = s.runtime;
    Game::Hunter& hunter = *s.record("hunter01").hunter;
    hunter.voice = "SFX_H1V2_";
    const int64_t voice = TestSupport::kSpeechVoice;
    const int64_t id = TestSupport::kSpecificSpeechId;
    // Each case changes one thing from the accepted call further down. A handle is refused where a
    // name is expected, and an id past 32 bits is not cut back to the known id.
    const struct {
        const char* what;
        Value name;
        int64_t voice;
        int64_t id;
        Game::HunterState state;
        bool speaks;
    } refused[] = {
        {"dead", S("hunter01"), voice, id, Game::HunterState::Dead, true},
        {"another voice", S("hunter01"), 8, id, Game::HunterState::Active, true},
        {"unknown id", S("hunter01"), voice, 6, Game::HunterState::Active, true},
        {"id beyond 32 bits", S("hunter01"), voice, id + (int64_t(1) << 32), Game::HunterState::Active, true},
        {"a known id without a sample", S("hunter01"), voice, TestSupport::kSilentSpecificSpeechId,
         Game::HunterState::Active, true},
        {"speech off", S("hunter01"), voice, id, Game::HunterState::Active, false},
        {"no such hunter", S("nobody"), voice, id, Game::HunterState::Active, true},
        {"a handle in place of the name", H(s.handle("hunter01")), voice, id, Game::HunterState::Active,
         true},
    };
    // If any refusal queued a sound, every later case would fail its empty-queue check as well.
    for (const auto& c : refused) {
        hunter.state = c.state;
        hunter.speechEnabled = c.speaks;
        EXPECT_EQ(integerOf(s.call("playhunterspeech", {c.name, I(c.voice), I(c.id)})), -1) << c.what;
        EXPECT_TRUE(r.soundQueue.empty()) << c.what;
    }

    hunter.state = Game::HunterState::Active;
    hunter.speechEnabled = true;
    r.clock = 50.0f;
    // The hunter's name matches regardless of case.
    EXPECT_EQ(integerOf(s.call("playhunterspeech", {S("Hunter01"), I(voice), I(id)})), 1);
    ASSERT_EQ(r.soundQueue.size(), 1u);
    const Game::QueuedSound& sound = r.soundQueue[0];
    EXPECT_EQ(sound.name, TestSupport::kSpecificSpeechSample);
    // The sound plays 1.65 above the hunter's feet.
    EXPECT_EQ(sound.position, (hunter.feet() + Math::Vector3{0, 1.65f, 0}));
    EXPECT_FLOAT_EQ(sound.priority, 0.8f);
    EXPECT_FLOAT_EQ(sound.range, 30.0f);
    EXPECT_EQ(sound.positional, 1);

    r.soundQueue.clear();
    r.clock = 60.0f;
    // Ten seconds on, the single sample is still not picked again, so the call is refused.
    EXPECT_EQ(integerOf(s.call("playhunterspeech", {S("hunter01"), I(voice), I(id)})), -1)
        << "the only sample was used 10 s before";
    EXPECT_TRUE(r.soundQueue.empty());
}

} // namespace
