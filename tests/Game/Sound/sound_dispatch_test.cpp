/*
 * Tests how queued sounds are dispatched to a SoundOutlet of callbacks, sample lookup by name,
 * silencing of script slot voices, and the front-end stream player. A Recorder builds an outlet
 * whose callbacks write each call as one text line and hand out rising voice numbers, so each test
 * compares the exact sequence of outlet calls. Cases cover precedence among event codes, looped
 * slots, timed slots and plain sounds, gain attenuated by distance and sample defaults, and how
 * stream requests start, stop and log.
 */
#include "Game/Sound/sound_dispatch.h"

#include "Assets/ima_adpcm.h"
#include "Assets/sfx_bank.h"
#include "tests/support/ima_adpcm_writer.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using Game::QueuedSound;
using Game::SoundOutlet;

// Records every call of the outlet as one line.
struct Recorder {
    std::vector<std::string> calls;
    float duration = 1.5f;
    float gain = 0.5f; // what soundVolumeAt answers
    int32_t nextVoice = 5;

    // Each callback captures this, so the Recorder must outlive every outlet it hands out.
    SoundOutlet outlet() {
        SoundOutlet out;
        out.playSfx = [this](const std::string& name, const Math::Vector3&, float priority, bool positional,
                             float range, float gainArg, int32_t* voice, float pitch, float pan) {
            std::ostringstream line;
            line << "sfx " << name << " p" << priority << " pos" << positional << " r" << range << " g"
                 << gainArg << (voice ? " slot" : "") << " pitch" << pitch << " pan" << pan;
            calls.push_back(line.str());
            if (voice)
                *voice = nextVoice++;
            return duration;
        };
        out.soundVolumeAt = [this](int32_t volume, float range, const Math::Vector3&) {
            calls.push_back("volume " + std::to_string(volume) + " r" +
                            std::to_string(static_cast<int>(range)));
            return gain;
        };
        out.playSoundEvents = [this](int32_t kind, uint16_t code, float value, const Math::Vector3&) {
            calls.push_back("event " + std::to_string(kind) + " " + std::to_string(code) + " " +
                            std::to_string(static_cast<int>(value)));
        };
        out.setAudioSlotEnd = [this](uint32_t slot, float seconds) {
            // Seconds are cut to their first three characters, so 1.5 shows as "1.5".
            calls.push_back("slot end " + std::to_string(slot) + " " + std::to_string(seconds).substr(0, 3));
        };
        out.play = [this](const Audio::SoundRequest& request) {
            std::ostringstream line;
            line << "play rate" << request.sampleRate << " format" << int(request.format) << " gain"
                 << request.gain << " category" << int(request.category) << " bytes" << request.size;
            calls.push_back(line.str());
            // play draws voice numbers from the same counter as playSfx.
            return nextVoice++;
        };
        out.stopVoice = [this](int32_t voice) { calls.push_back("stop " + std::to_string(voice)); };
        return out;
    }
};

QueuedSound named(const std::string& name) {
    QueuedSound sound;
    sound.name = name;
    sound.priority = 0.5f;
    return sound;
}

TEST(SoundDispatch, CasesInOrder) {
    QueuedSound event = named("ignored");
    event.eventCode = 11;
    event.weaponKind = 3;
    event.value = 2.0f;
    event.slot = 2; // the event code wins over the slot
    QueuedSound looped = named("loop");
    looped.slot = 1;
    looped.volume = 0.8f;
    QueuedSound timed = named("once");
    timed.timedSlot = 4;
    QueuedSound plain = named("plain");
    // The looped sound is queued twice, so the second copy must stop the voice of the first.
    const std::vector<QueuedSound> queue = {event, looped, looped, timed, plain};

    Recorder recorder;
    Game::ScriptSlotVoices voices{-1, -1, -1, -1, -1, -1, -1, -1};
    Game::dispatchQueuedSounds(queue, nullptr, voices, recorder.outlet());
    // Unset fields appear in each line as not positional, range 30, pitch 1, pan −1 and gain 1
    // unless volume is set. The first loop gets voice 5 for slot 1, and the second stops 5 and
    // gets 6. The timed sound keeps no voice but ends slot 4 after the 1.5 s the outlet reported.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{
                                  "event 3 11 2",
                                  "sfx loop p0.5 pos0 r30 g0.8 slot pitch1 pan-1", // no voice to stop yet
                                  "stop 5",
                                  "sfx loop p0.5 pos0 r30 g0.8 slot pitch1 pan-1",
                                  "sfx once p0.5 pos0 r30 g1 pitch1 pan-1",
                                  "slot end 4 1.5",
                                  "sfx plain p0.5 pos0 r30 g1 pitch1 pan-1",
                              }));
    EXPECT_EQ(voices[1], 6);
    // Slot 0 holds −1, and 9 and −1 lie outside the eight entries. Slot 1's voice 6 is stopped and
    // its entry reset to −1.
    Game::silenceScriptSlots({1, 0, 9, -1}, voices, recorder.outlet());
    EXPECT_EQ(recorder.calls.back(), "stop 6");
    EXPECT_EQ(voices[1], -1);
}

TEST(SoundDispatch, UseDefaultsGain) {
    Assets::SfxBank bank;
    bank.index["DOOR_BANG"] = 118; // a sample whose defaults are volume 90, range 10
    struct Case {
        const char* name;
        float range;
        float gain;
        float heard;
        std::vector<std::string> calls;
    };
    // With attenuation the outlet is asked for the gain at the sound's place, using round(volume ×
    // default volume) and the default range when the sound's range is 0. For example, 0.5 × 127 =
    // 63.5 gives 64 for an unknown name, and 0.5 × 90 = 45 for #118. The answer becomes the gain,
    // the sound goes out positional with range 1000, and an answer of 0 or below plays nothing.
    const std::vector<Case> cases = {
        {"x", 30.0f, 0.5f, 0.25f, {"volume 64 r30", "sfx x p0.5 pos1 r1000 g0.25 pitch1.5 pan-1"}},
        {"#118", 0.0f, 0.5f, 0.25f, {"volume 45 r10", "sfx #118 p0.5 pos1 r1000 g0.25 pitch1.5 pan-1"}},
        {"DOOR_BANG",
         0.0f,
         1.0f,
         0.25f,
         {"volume 90 r10", "sfx DOOR_BANG p0.5 pos1 r1000 g0.25 pitch1.5 pan-1"}},
        {"x", 30.0f, 1.0f, 0.0f, {"volume 127 r30"}},
        {"x", 30.0f, 1.0f, -1.0f, {"volume 127 r30"}},
    };
    for (const Case& c : cases) {
        QueuedSound sound = named(c.name);
        sound.attenuated = 1;
        sound.range = c.range;
        sound.volume = c.gain;
        sound.pitch = 1.5f;
        Recorder recorder;
        recorder.gain = c.heard;
        Game::ScriptSlotVoices voices{-1, -1, -1, -1, -1, -1, -1, -1};
        Game::dispatchQueuedSounds({sound}, &bank, voices, recorder.outlet());
        EXPECT_EQ(recorder.calls, c.calls) << c.name << " " << c.heard;
    }
    // A lookup without a bank still parses "#n". A bare "#", trailing characters, an oversized
    // number and an unknown name all give −1.
    EXPECT_EQ(Game::sampleNumber("#12", nullptr), 12);
    EXPECT_EQ(Game::sampleNumber("#", &bank), -1);
    EXPECT_EQ(Game::sampleNumber("#1x", &bank), -1);
    EXPECT_EQ(Game::sampleNumber("#99999999999", &bank), -1);
    EXPECT_EQ(Game::sampleNumber("nope", &bank), -1);
}

TEST(FrontEndStream, PlaysOnceStopsTheLastAndLogsMissingFiles) {
    TestSupport::TempDir root;
    const std::string path = "audio/PC/stream1.raw";
    root.write(path, TestSupport::randomImaAdpcmBlocks(2 * 64, 1024, 3)); // one unit: 64 KiB a channel
    const std::string gameRoot = root.str();
    Recorder recorder;
    recorder.nextVoice = 0; // the first stream gets voice 0
    Game::FrontEndStream stream;
    // Stderr is captured so the session log lines can be compared.
    testing::internal::CaptureStderr();
    stream.request("", 100, gameRoot, recorder.outlet()); // no path yet: nothing
    stream.request(path, 127, gameRoot, recorder.outlet());
    // Volume −1 on the playing path stops voice 0 and starts nothing.
    stream.request(path, -1, gameRoot, recorder.outlet()); // a new path alone stops the stream
    // The empty path reuses the last one; the gain 64/127 ≈ 0.503937 is what call 2 shows.
    stream.request("", 64, gameRoot, recorder.outlet());   // the current path plays again
    // Neither the missing file nor the path that climbs out of the root starts a stream. Between
    // them voice 1 is stopped, and each is logged.
    stream.request("audio/PC/none.raw", 10, gameRoot, recorder.outlet());
    stream.request("../outside.raw", 10, gameRoot, recorder.outlet());
    const std::string log = testing::internal::GetCapturedStderr();
    // The expected size is imaAdpcmUnitFrames(1024) × 2 × 2, for the single unit written above.
    const std::string bytes = " bytes" + std::to_string(Assets::imaAdpcmUnitFrames(1024) * 2 * 2);
    // Exactly four calls: two plays, each followed by a stop.
    ASSERT_EQ(recorder.calls.size(), 4u);
    EXPECT_EQ(recorder.calls[0].rfind("play rate44100 format2 gain1 category1" + bytes, 0), 0u)
        << recorder.calls[0];
    EXPECT_EQ(recorder.calls[1], "stop 0");
    EXPECT_EQ(recorder.calls[2].rfind("play rate44100 format2 gain0.503937 category1", 0), 0u)
        << recorder.calls[2];
    EXPECT_EQ(recorder.calls[3], "stop 1");
    EXPECT_EQ(log, "session: front-end stream " + path + " at 127\n" + "session: front-end stream " + path +
                       " at 64\n" + "session: front-end stream audio/PC/none.raw missing\n" +
                       "session: front-end stream ../outside.raw refused\n");
}

} // namespace
