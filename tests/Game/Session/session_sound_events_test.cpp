#include "Game/Session/game_session.h"
#include "Game/Sound/script_audio.h"
#include "Renderer/camera.h"
#include "tests/Audio/al_test_helpers.h"
#include "tests/Game/Session/numbered_samples_level.h"
#include "tests/support/log_text.h"
#include "tests/support/sample_sound_bank.h"
#include "tests/support/test_level_session.h"

#include <gtest/gtest.h>

#include <AL/al.h>

#include <string>
#include <vector>

namespace {

using Math::Vector3;

// One playing voice as OpenAL holds it.
struct Voice {
    float gain = 0.0f;
    float priority = 0.0f;
    bool relative = false;
    Vector3 position;
    int32_t rate = 0;
};

// The test level with a sound bank of numbered samples ("SAMPLE_<index>"), an open audio engine on the
// null backend and the "[sound]" log on, so that what a call plays can be read back by name and voice.
struct SoundLevel {
    TestSupport::TestLevelSession t;

    SoundLevel() {
        SessionTests::loadWithNumberedSamples(t);
        session().camera->position = kCamera;
    }
    Game::GameSession& session() { return *t.session; }
    Game::LevelRuntime& runtime() { return *t.session->runtime; }

    // The samples `play` plays, in order; the voices start empty.
    template <class Play> std::vector<int32_t> heard(Play play) {
        t.audio.stopAll();
        return TestSupport::samplesPlayedBy(play);
    }
    // The voices in use, in voice order (the order they were taken in after `heard`).
    std::vector<Voice> voices() {
        std::vector<Voice> used;
        Audio::AudioEngine& audio = t.audio;
        for (uint32_t v = 0; v < Audio::AudioEngine::kVoices; ++v) {
            if (audio.priorities[v] <= 0.0f)
                continue;
            Voice voice;
            voice.gain = audio.gains[v];
            voice.priority = audio.priorities[v];
            ALint relative = 0;
            alGetSourcei(audio.sources[v], AL_SOURCE_RELATIVE, &relative);
            voice.relative = relative == AL_TRUE;
            alGetSource3f(audio.sources[v], AL_POSITION, &voice.position.x, &voice.position.y,
                          &voice.position.z);
            ALint buffer = 0;
            alGetSourcei(audio.sources[v], AL_BUFFER, &buffer);
            alGetBufferi(static_cast<ALuint>(buffer), AL_FREQUENCY, &voice.rate);
            used.push_back(voice);
        }
        return used;
    }

    static constexpr Vector3 kCamera{0.0f, 3.0f, 10.0f};
};

constexpr float kPanGain = 0.707f;
constexpr int32_t kRate = 22050; // the bank's samples

float falloffGain(int32_t volume, float range, float distance) {
    return static_cast<float>(Game::ScriptAudio::falloff(volume, range, distance)) / 127.0f;
}

void expectPitchAround(int32_t rate, float pitch, float spread) {
    EXPECT_GE(rate, static_cast<int32_t>(kRate * pitch * (1.0f - spread)) - 1);
    EXPECT_LE(rate, static_cast<int32_t>(kRate * pitch * (1.0f + spread)) + 1);
}

void expectPan(const Voice& voice, float x) {
    EXPECT_TRUE(voice.relative);
    EXPECT_NEAR(voice.position.x, x, 1e-5f);
    EXPECT_NEAR(voice.position.z, 0.0f, 1e-5f);
}

TEST(SessionSoundEvents, AShotNearbyPlaysFourPanedLayersScaledByTheSidesOpenness) {
    SoundLevel level;
    Game::GameSession& s = level.session();
    s.acousticProbe.rays[15].wallDistance = 2.5f; // a wall on the left: 0.964 left, 0.996 right
    const Vector3 shot = SoundLevel::kCamera + Vector3{5.0f, 0.0f, 0.0f};
    EXPECT_EQ(level.heard([&] { s.playSoundEvents(39, 11, 0.0f, shot); }),
              (std::vector<int32_t>{187, 188, 185, 186}));
    const std::vector<Voice> voices = level.voices();
    ASSERT_EQ(voices.size(), 4u);
    const float gains[] = {122.0f / 127.0f, 126.0f / 127.0f, 1.0f, 1.0f};
    const float sides[] = {-1.0f, 1.0f, -1.0f, 1.0f};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(voices[i].gain, gains[i] * kPanGain, 1e-5f) << i;
        EXPECT_FLOAT_EQ(voices[i].priority, 0.8f);
        expectPan(voices[i], sides[i]);
        expectPitchAround(voices[i].rate, 1.15f, 16.0f / 256.0f);
    }

    // At 15 m the near pair becomes one positional layer at the shot, without the pan's share.
    const Vector3 far = SoundLevel::kCamera + Vector3{15.0f, 0.0f, 0.0f};
    EXPECT_EQ(level.heard([&] { s.playSoundEvents(39, 11, 0.0f, far); }),
              (std::vector<int32_t>{187, 188, 185}));
    const std::vector<Voice> farVoices = level.voices();
    ASSERT_EQ(farVoices.size(), 3u);
    EXPECT_NEAR(farVoices[0].gain, falloffGain(122, 50.0f, 15.0f) * kPanGain, 1e-5f);
    EXPECT_NEAR(farVoices[2].gain, falloffGain(127, 50.0f, 15.0f), 1e-5f);
    EXPECT_FALSE(farVoices[2].relative);
    EXPECT_NEAR(farVoices[2].position.x, far.x, 1e-4f);
    EXPECT_NEAR(farVoices[2].position.z, far.z, 1e-4f);
}

// A shot under the floor: every layer is damped by what lies between the shot and the listener.
TEST(SessionSoundEvents, AShotBehindAFloorDampsEveryLayerAlike) {
    SoundLevel level;
    Game::GameSession& s = level.session();
    const Vector3 shot = SoundLevel::kCamera + Vector3{5.0f, -5.0f, 0.0f};
    const float passed = s.collision.visibilityAlong(shot, SoundLevel::kCamera);
    ASSERT_LT(passed, 1.0f);
    ASSERT_GT(passed, 0.0f);
    EXPECT_EQ(level.heard([&] { s.playSoundEvents(39, 11, 0.0f, shot); }),
              (std::vector<int32_t>{187, 188, 185, 186}));
    const std::vector<Voice> voices = level.voices();
    ASSERT_EQ(voices.size(), 4u);
    const float distance = Math::length(shot - SoundLevel::kCamera);
    for (size_t i = 0; i < 4; ++i) // both sides open: every layer at full volume before the floor
        EXPECT_NEAR(voices[i].gain, falloffGain(127, 50.0f, distance) * passed * kPanGain, 1e-5f) << i;
}

TEST(SessionSoundEvents, DryFireAndEventsThatPlayNothing) {
    SoundLevel level;
    Game::GameSession& s = level.session();
    const Vector3 at = SoundLevel::kCamera + Vector3{0.0f, 0.0f, -5.0f};
    EXPECT_EQ(level.heard([&] { s.playSoundEvents(44, 12, 0.0f, at); }), (std::vector<int32_t>{209}));
    const std::vector<Voice> voices = level.voices();
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_EQ(voices[0].rate, kRate) << "dry fire plays at exactly its own rate";
    EXPECT_FALSE(voices[0].relative);
    EXPECT_NEAR(voices[0].gain, falloffGain(80, 20.0f, 5.0f), 1e-5f);

    struct Case {
        const char* name;
        int32_t kind;
        uint16_t code;
        float value;
    };
    const Case silent[] = {{"kind without a rule", 7, 11, 0.0f},
                           {"other code", 39, 13, 0.0f},
                           {"variant 1 of kind 39", 39, 11, 1.0f},
                           {"dry fire of a kind without a sample", 16, 12, 0.0f},
                           {"negative kind", -39, 11, 0.0f}};
    for (const Case& c : silent)
        EXPECT_TRUE(level.heard([&] { s.playSoundEvents(c.kind, c.code, c.value, at); }).empty()) << c.name;

    Renderer::Camera* camera = s.camera;
    s.camera = nullptr;
    EXPECT_TRUE(level.heard([&] { s.playSoundEvents(39, 11, 0.0f, at); }).empty()) << "no camera";
    s.camera = camera;
}

TEST(SessionSoundEvents, TheRuntimesEventsPlayThroughTheFrame) {
    SoundLevel level;
    Game::GameSession& s = level.session();
    Game::LevelRuntime& runtime = level.runtime();
    const auto nearCamera = [&s] { return s.camera->position + Vector3{5.0f, 0.0f, 0.0f}; };
    const auto weaponSamples = [](const std::vector<int32_t>& samples) {
        std::vector<int32_t> kept;
        for (int32_t sample : samples)
            if (sample >= 183 && sample <= 213)
                kept.push_back(sample);
        return kept;
    };
    int source = 0;
    std::vector<std::vector<int32_t>> frames;
    for (int frame = 0; frame < 12; ++frame) {
        frames.push_back(weaponSamples(level.heard([&] {
            if (frame == 0 || frame == 2)
                runtime.queueSoundEvent(43, 11, 0.0f, nearCamera(), &source);
            s.update(0.05f);
        })));
    }
    const std::vector<int32_t> pair{195, 196};
    const std::vector<int32_t> followUp{203, 204, 197, 198};
    EXPECT_EQ(frames[0], pair);
    EXPECT_EQ(frames[2], pair);
    // Released once more than 0.2 s have passed since the second shot: three or four frames after it, by how
    // the clock sums.
    int followUps = 0;
    for (size_t frame = 0; frame < frames.size(); ++frame) {
        if (frame == 0 || frame == 2)
            continue;
        if (frames[frame] == followUp) {
            ++followUps;
            EXPECT_GE(frame, 5u);
            EXPECT_LE(frame, 7u);
        } else {
            EXPECT_TRUE(frames[frame].empty()) << frame;
        }
    }
    EXPECT_EQ(followUps, 1);
}

TEST(SessionSoundEvents, ThePlayersGunshotsAndTheHuntersAttacks) {
    SoundLevel level;
    Game::GameSession& s = level.session();
    Game::LevelRuntime& runtime = level.runtime();
    const Vector3 feet = SoundLevel::kCamera + Vector3{0.0f, -3.0f, -4.0f};
    const Vector3 eye = feet + Vector3{0.0f, 1.2f, 0.0f};
    ASSERT_EQ(runtime.giveItem("Kind39_(CT)"), 1);
    ASSERT_NE(runtime.heldItem, nullptr);
    EXPECT_EQ(runtime.heldItem->number, 39);
    runtime.takeSoundRequests();
    EXPECT_EQ(level.heard([&] {
        runtime.playerShot(eye, {0.0f, 1.0f, 0.0f}, feet);
        s.playQueuedSounds();
    }),
              (std::vector<int32_t>{187, 188, 185, 186}));

    // An empty clip: only the dry fire, at its own rate.
    runtime.ammo.setTotal(*runtime.heldFirearm(), "6shooter", 0);
    EXPECT_EQ(level.heard([&] {
        runtime.playerShot(eye, {0.0f, 1.0f, 0.0f}, feet);
        s.playQueuedSounds();
    }),
              (std::vector<int32_t>{206}));
    ASSERT_EQ(level.voices().size(), 1u);
    EXPECT_EQ(level.voices()[0].rate, kRate);

    // The hunters' attack events are ignored during a scripted cut-scene.
    const Vector3 hunter = SoundLevel::kCamera + Vector3{3.0f, 0.0f, 0.0f};
    for (const bool cutscene : {true, false}) {
        runtime.cutsceneActive = cutscene;
        const Game::HunterWorld view = runtime.world();
        const std::vector<int32_t> heard = level.heard([&] {
            view.soundEvent(43, 11, 0.0f, hunter);
            s.playQueuedSounds();
        });
        EXPECT_EQ(heard, (cutscene ? std::vector<int32_t>{} : std::vector<int32_t>{195, 196})) << cutscene;
    }
    runtime.cutsceneActive = false;
}

// Feet on the test level's floors: the base floor (class 0), a steel patch (class 2) and a soft patch
// (class 16, no footsteps); between the base floor and the steel patch is a hole.
constexpr Vector3 kBaseFloor{0.0f, 0.0f, 0.0f};
constexpr Vector3 kSteel{0.0f, 0.0f, 50.0f};
constexpr Vector3 kHole{0.0f, 0.0f, 30.0f};
constexpr Vector3 kSoft{0.0f, 0.0f, -50.0f};

TEST(SessionSoundEvents, FootstepsBySurfaceAndKind) {
    SoundLevel level;
    Game::GameSession& s = level.session();
    const auto stepOn = [&](const Vector3& feet, uint16_t kind = 16) {
        s.camera->position = feet + Vector3{0.0f, 1.0f, 0.5f};
        return level.heard([&] { s.playFootstep(kind, feet); });
    };
    struct Surface {
        const char* name;
        Vector3 feet;
        int32_t first; // -1: silent
        int32_t last;
    };
    // The hole keeps the steel of the step before it.
    const Surface surfaces[] = {{"base floor", kBaseFloor, 79, 83}, {"steel", kSteel, 99, 103},
                                {"hole", kHole, 99, 103},           {"soft", kSoft, -1, -1},
                                {"hole after soft", kHole, -1, -1}, {"base floor again", kBaseFloor, 79, 83}};
    for (const Surface& c : surfaces) {
        const std::vector<int32_t> heard = stepOn(c.feet);
        if (c.first < 0) {
            EXPECT_TRUE(heard.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(heard.size(), 1u) << c.name;
        EXPECT_GE(heard[0], c.first) << c.name;
        EXPECT_LE(heard[0], c.last) << c.name;
        const std::vector<Voice> voices = level.voices();
        ASSERT_EQ(voices.size(), 1u);
        EXPECT_FALSE(voices[0].relative);
        EXPECT_FLOAT_EQ(voices[0].priority, 0.3f);
        expectPitchAround(voices[0].rate, 1.0f, 16.0f / 256.0f);
    }

    // Loudness by kind: within 1 m every kind plays at its full volume; at 25 m only the landing's
    // 30 m range still reaches.
    struct Kind {
        uint16_t kind;
        float distance;
        float gain; // 0: not played
    };
    const Kind kinds[] = {{15, 1.0f, 12.0f / 127.0f},
                          {16, 1.0f, 25.0f / 127.0f},
                          {17, 1.0f, 60.0f / 127.0f},
                          {18, 1.0f, 25.0f / 127.0f},
                          {19, 1.0f, 67.0f / 127.0f},
                          {14, 1.0f, 25.0f / 127.0f},
                          {19, 25.0f, falloffGain(67, 30.0f, 25.0f)},
                          {14, 25.0f, 0.0f},
                          {17, 25.0f, 0.0f}};
    for (const Kind& c : kinds) {
        const Vector3 point = kBaseFloor + Vector3{0.0f, 0.25f, 0.0f};
        s.camera->position = point + Vector3{0.0f, 0.0f, c.distance};
        const std::vector<int32_t> heard = level.heard([&] { s.playFootstep(c.kind, kBaseFloor); });
        if (c.gain == 0.0f) {
            EXPECT_TRUE(heard.empty()) << c.kind;
            continue;
        }
        ASSERT_EQ(heard.size(), 1u) << c.kind;
        ASSERT_EQ(level.voices().size(), 1u);
        EXPECT_NEAR(level.voices()[0].gain, c.gain, 1e-5f) << c.kind << " at " << c.distance;
    }

    // Without a camera or a runtime nothing plays and the surface is not looked at.
    s.lastFootstepSurface = 0;
    Renderer::Camera* camera = s.camera;
    s.camera = nullptr;
    EXPECT_TRUE(level.heard([&] { s.playFootstep(16, kSteel); }).empty());
    s.camera = camera;
    std::unique_ptr<Game::LevelRuntime> runtime = std::move(s.runtime);
    EXPECT_TRUE(stepOn(kSteel).empty());
    s.runtime = std::move(runtime);
    EXPECT_EQ(s.lastFootstepSurface, 0);
}

TEST(SessionSoundEvents, ACarriedBodyDragsAlongWithTheSteps) {
    SoundLevel level;
    Game::GameSession& s = level.session();
    s.actions.bodyState = 2; // carrying
    s.camera->position = kBaseFloor + Vector3{0.0f, 1.0f, 2.0f};
    std::vector<int32_t> drags;
    for (int step = 0; step < 4; ++step) {
        const std::vector<int32_t> heard = level.heard([&] { s.playFootstep(16, kBaseFloor); });
        ASSERT_EQ(heard.size(), 2u);
        drags.push_back(heard[1]);
        const std::vector<Voice> voices = level.voices();
        ASSERT_EQ(voices.size(), 2u);
        EXPECT_FLOAT_EQ(voices[1].priority, 0.3f);
        EXPECT_NEAR(voices[1].position.y, 0.9f, 1e-5f);
    }
    EXPECT_EQ(drags, (std::vector<int32_t>{267, 268, 267, 268}));

    // Picking up or putting down is no carrying.
    s.actions.bodyState = 1;
    EXPECT_EQ(level.heard([&] { s.playFootstep(16, kBaseFloor); }).size(), 1u);
}

TEST(SessionSoundEvents, GoreTakesTheSamplesRangeUnlessGivenOne) {
    SoundLevel level;
    Game::GameSession& s = level.session();
    const Vector3 at = SoundLevel::kCamera + Vector3{0.0f, 0.0f, 10.0f};
    struct Case {
        float range;
        float gain; // 0: not played
    };
    // Sample 200: volume 127, range 50 m.
    for (const Case c :
         {Case{0.0f, falloffGain(127, 50.0f, 10.0f)}, Case{-1.0f, falloffGain(127, 50.0f, 10.0f)},
          Case{5.0f, 0.0f}, Case{20.0f, falloffGain(127, 20.0f, 10.0f)}}) {
        const std::vector<int32_t> heard = level.heard([&] { s.playGoreSound(200, at, c.range); });
        if (c.gain == 0.0f) {
            EXPECT_TRUE(heard.empty()) << c.range;
            continue;
        }
        EXPECT_EQ(heard, std::vector<int32_t>{200}) << c.range;
        ASSERT_EQ(level.voices().size(), 1u);
        EXPECT_NEAR(level.voices()[0].gain, c.gain, 1e-5f) << c.range;
        EXPECT_FLOAT_EQ(level.voices()[0].priority, 0.6f);
        EXPECT_FALSE(level.voices()[0].relative);
    }
}

TEST(SessionSoundEvents, PlayerSoundsPlayCentredByDistance) {
    SoundLevel level;
    Game::GameSession& s = level.session();
    const Vector3 feet = s.motion.position - Vector3{0.0f, s.collision.bodyCentreHeight, 0.0f};
    const Vector3 beatPoint = feet + Vector3{0.0f, 1.5f, 0.0f};
    // The first beat is due after 0.27 s at full stamina.
    struct Case {
        const char* name;
        float distance;
        bool cutscene;
        float gain; // 0: not played
    };
    const Case cases[] = {{"2 m", 2.0f, false, falloffGain(100, 4.0f, 2.0f)},
                          {"3.9 m rounds to level 0", 3.9f, false, 0.0f},
                          {"beyond the range", 4.0f, false, 0.0f},
                          {"scripted cut-scene", 2.0f, true, 0.0f}};
    for (const Case& c : cases) {
        s.playerSfxCue.reset();
        s.clock = 0.3;
        s.runtime->cutsceneActive = c.cutscene;
        s.camera->position = beatPoint + Vector3{c.distance, 0.0f, 0.0f};
        const std::vector<int32_t> heard = level.heard([&] { s.updatePlayerSounds(); });
        if (c.gain == 0.0f) {
            EXPECT_TRUE(heard.empty()) << c.name;
            // The cut-scene leaves the cue untouched; silence by distance still moves the beat on.
            EXPECT_EQ(s.playerSfxCue.heartbeatPhase, !c.cutscene) << c.name;
            continue;
        }
        EXPECT_EQ(heard, std::vector<int32_t>{304}) << c.name;
        const std::vector<Voice> voices = level.voices();
        ASSERT_EQ(voices.size(), 1u);
        EXPECT_NEAR(voices[0].gain, c.gain, 1e-5f);
        EXPECT_FLOAT_EQ(voices[0].priority, 0.4f);
        expectPan(voices[0], 0.0f);
        EXPECT_EQ(voices[0].rate, kRate);
    }
    s.runtime->cutsceneActive = false;

    // Half the stamina: a breath (level 6, sample 295) beside the beat, centred, its pitch near 0.8.
    s.playerSfxCue.reset();
    s.clock = 0.3;
    s.stamina.level = 0.5f;
    s.camera->position = beatPoint + Vector3{1.0f, 0.0f, 0.0f};
    EXPECT_EQ(level.heard([&] { s.updatePlayerSounds(); }), (std::vector<int32_t>{304, 295}));
    const std::vector<Voice> voices = level.voices();
    ASSERT_EQ(voices.size(), 2u);
    expectPan(voices[1], 0.0f);
    EXPECT_FLOAT_EQ(voices[1].priority, 0.4f);
    expectPitchAround(voices[1].rate, 0.8f, 16.0f / 4096.0f);

    // Health counts against the player's own HIT_POINTS: at full health out of 200 the beat is the
    // full-health beat, neither louder nor silent.
    s.playerSfxCue.reset();
    s.clock = 0.3;
    s.stamina.level = 1.0f;
    s.runtime->typeData.hitPoints = 200.0f;
    s.runtime->playerHealth = 200.0f;
    EXPECT_FLOAT_EQ(s.runtime->playerHealthFraction(), 1.0f); // as the HUD shows it
    s.camera->position = beatPoint + Vector3{2.0f, 0.0f, 0.0f};
    EXPECT_EQ(level.heard([&] { s.updatePlayerSounds(); }), std::vector<int32_t>{304});
    ASSERT_EQ(level.voices().size(), 1u);
    EXPECT_NEAR(level.voices()[0].gain, falloffGain(100, 4.0f, 2.0f), 1e-5f);

    // A dead player hears nothing.
    s.playerSfxCue.reset();
    s.runtime->playerHealth = 0.0f;
    EXPECT_TRUE(level.heard([&] { s.updatePlayerSounds(); }).empty());
}

} // namespace
