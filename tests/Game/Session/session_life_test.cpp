/*
 * Tests a game session's life cycle: the random generators it seeds at construction, its defaults
 * before any level loads, key bindings taken from settings or a default copy, hunter names, who
 * releases the loaded level world, and an intro movie that holds the runtime back until Space or
 * teardown. Each test builds sessions from a TestLevelSession rig's options, renderer, audio and
 * assets. The rig's load() creates its own session over a test level.
 */
#include "Game/Session/game_session.h"
#include "tests/support/sample_hud.h"
#include "tests/support/test_level_session.h"

#include <gtest/gtest.h>

#include <random>

using TestSupport::TestLevelSession;

namespace {

TEST(SessionLife, EachGeneratorStartsFromItsSeedAndSessionsAgree) {
    using Generator = Game::SeededGenerator Game::GameSession::*;
    const struct {
        Generator generator;
        uint32_t seed;
    } cases[] = {
        {&Game::GameSession::goreRandom, 20031118},      {&Game::GameSession::gunFxRandom, 0x53484C4C},
        {&Game::GameSession::firearmRandom, 0x4E41494C}, {&Game::GameSession::coronaRandom, 0x5EED},
        {&Game::GameSession::killRandom, 0x4B494C4C},    {&Game::GameSession::directorRandom, 0x44495245},
        {&Game::GameSession::decalRandom, 0x44454341},   {&Game::GameSession::ambientRandom, 0x52415453},
        {&Game::GameSession::shakeRandom, 0x48434D53},   {&Game::GameSession::litterRandom, 0x4C495454},
    };
    TestLevelSession t;
    auto first = std::make_unique<Game::GameSession>(t.options, t.renderer, t.audio, t.assets);
    std::vector<uint32_t> drawn;
    // Each generator's first draw must equal a std::mt19937 built from the same seed. The next
    // three draws are kept to compare against a second session.
    for (const auto& c : cases) {
        std::mt19937 reference(c.seed);
        EXPECT_EQ(((*first).*c.generator)(), reference()) << c.seed;
        for (int i = 0; i < 3; ++i)
            drawn.push_back(((*first).*c.generator)());
    }
    // The first session is gone before the second is built, so the second's sequences cannot rest
    // on the first one's state.
    first.reset();
    Game::GameSession second(t.options, t.renderer, t.audio, t.assets);
    size_t next = 0;
    for (const auto& c : cases) {
        (second.*c.generator)();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ((second.*c.generator)(), drawn[next++]) << c.seed;
    }
}

TEST(SessionLife, DefaultsBeforeTheLoad) {
    TestLevelSession t;
    const Game::GameSession s(t.options, t.renderer, t.audio, t.assets);
    // "No voice" is -1: voice 0 is the music's.
    for (int32_t voice : s.scriptSlotVoices)
        EXPECT_EQ(voice, -1);
    EXPECT_EQ(s.frontEndStream.voice, -1);
    EXPECT_EQ(s.levelCompleteFade, -1.0f);
    EXPECT_EQ(s.deathTimer, -1.0f);
    EXPECT_EQ(s.lightingMode, 2);
    EXPECT_EQ(s.motion.runSpeed, 6.09f);
    EXPECT_EQ(s.motion.pitchLimit, 1.48353f);
    EXPECT_EQ(s.collision.bodyCentreHeight, 1.15f);
    EXPECT_EQ(s.physicsWorld.gravity, Math::Vector3(0.0f, -9.81f, 0.0f));
    EXPECT_EQ(s.camera, nullptr);
    EXPECT_EQ(s.runtime, nullptr);
    EXPECT_FALSE(s.cutscene.playing());
}

TEST(SessionLife, BindingsAreTheSettingsOrADefaultCopy) {
    TestLevelSession t;
    Game::GameSettings settings;
    settings.keyBindings[0] = 4242;
    // With no settings in the options, the bindings come from a default GameSettings.
    Game::GameSession without(t.options, t.renderer, t.audio, t.assets);
    EXPECT_EQ(without.bindings().get(0, 0), Game::GameSettings().keyBindings[0]);
    // The options hold the settings by pointer, and the next session reads the binding set on it.
    t.options.settings = &settings;
    Game::GameSession with(t.options, t.renderer, t.audio, t.assets);
    EXPECT_EQ(with.bindings().get(0, 0), 4242);
}

TEST(SessionLife, EntityNameOfAHunter) {
    TestLevelSession t;
    t.load();
    const Game::LevelRuntime& runtime = *t.session->runtime;
    ASSERT_FALSE(runtime.hunters.empty());
    EXPECT_EQ(Game::GameSession::entityName(runtime, runtime.hunters.front().get()), "hunter01");
    // Any other address is no hunter of this level.
    const auto* stranger = reinterpret_cast<const Game::Hunter*>(&runtime);
    EXPECT_EQ(Game::GameSession::entityName(runtime, stranger), "");
    EXPECT_EQ(Game::GameSession::entityName(runtime, nullptr), "");
}

// Only the session that loaded the level releases the assets' level world. A session built and
// destroyed without a load leaves it in place, while resetting the rig's loaded session clears it.
TEST(SessionLife, NeverLoadedSessionLeavesTheStoresLevel) {
    TestLevelSession t;
    t.load();
    ASSERT_NE(t.assets.levelWorld, nullptr);
    { Game::GameSession idle(t.options, t.renderer, t.audio, t.assets); }
    EXPECT_NE(t.assets.levelWorld, nullptr);
    t.session.reset();
    EXPECT_EQ(t.assets.levelWorld, nullptr);
}

// The intro holds the level back; Space ends it and the level runs on; a session destroyed while its
// intro's threads run joins them.
TEST(SessionLife, IntroHoldsTheLevelAndEndsOnSpaceOrTeardown) {
    TestLevelSession t;
    t.level.files.levelFiles["TESTLVL.bik"] = TestSupport::sampleIntroMovie();
    t.load();
    Game::GameSession& s = *t.session;
    ASSERT_TRUE(s.cutscene.playing());
    // Three frames start the intro, but the runtime clock stays at zero while it plays.
    for (int i = 0; i < 3; ++i)
        s.update(1.0f / 30.0f);
    EXPECT_TRUE(s.cutscene.started);
    EXPECT_EQ(s.runtime->clock, 0.0f) << "the runtime waits for the intro";

    Engine::Event space;
    space.type = Engine::EventType::KeyDown;
    space.key.key = Engine::Keycode::Space;
    // A Space key-down ends the cutscene, and the next update then advances the runtime clock.
    s.handleEvent(space);
    EXPECT_FALSE(s.cutscene.playing());
    s.update(1.0f / 30.0f);
    EXPECT_GT(s.runtime->clock, 0.0f);

    // A second load gives the rig a new session with its own intro. Resetting it while the intro
    // runs is what makes it join the intro's threads.
    t.load(); // the second session's intro
    t.session->update(1.0f / 30.0f);
    EXPECT_TRUE(t.session->cutscene.started);
    t.session.reset();
}

} // namespace
