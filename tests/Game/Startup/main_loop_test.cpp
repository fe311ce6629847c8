/*
 * Runs the game's main loop and session starter against test doubles for the session, front end,
 * renderer, audio, assets and overlay, with real SDL events pushed through a dummy video driver.
 * Each double appends what it is asked to do to one shared log, and every render records the tags
 * of the quads drawn, so tests can check both the order of calls and what reached the screen. The
 * fixture wires the starter and the loop to the same doubles and moves a fake clock forward before
 * each frame. Front-end inputs are answered with queued actions. Tests cover key routing, pausing,
 * the options block, frame timing, level completion, failure and retry, session starts, texture
 * release and levels that fail to load.
 */
#include "Engine/sdl_events.h"
#include "Game/Saves/save_file.h"
#include "Game/Startup/main_loop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

using Engine::Event;
using Engine::EventType;
using Game::FrontendAction;
using Game::SessionStart;
using testing::Contains;
using testing::ElementsAre;
using testing::Not;

namespace {

// Every collaborator writes what it is asked to do into one log, so that tests can check order.
std::vector<std::string> g_log;
// Fake clock in nanoseconds, read by the loop through fakeClock; the fixture advances it before
// each frame, so the elapsed time is exactly what a test passes to frame().
uint64_t g_now = 0;
// Cleared in SetUp, so a test must set it to make a level's load fail.
std::string g_unplayable; // the level whose world does not load
uint64_t fakeClock() {
    return g_now;
}
void note(const std::string& line) {
    g_log.push_back(line);
}

// Screen quads are tagged by who drew them.
enum Tag { FrontendTag = 1, FailedTag, SessionTag, OverlayTag, LoadingTag };
// The tag goes into the first coordinate of the quad's rect so FakeRenderer can tell, per quad,
// which double drew it; nothing else of the quad is set.
void addQuad(std::vector<Renderer::UiQuad>& quads, Tag tag) {
    Renderer::UiQuad q;
    q.rect[0] = static_cast<float>(tag);
    quads.push_back(q);
}

struct FakeStats {};

struct FakeAudio {
    // volumes.at throws for a category other than 0 or 1, so a call with an unexpected category
    // fails the test instead of writing past the array.
    void setCategoryVolume(int category, float volume) { volumes.at(category) = volume; }
    void setPaused(bool on) {
        paused = on;
        note(on ? "audio paused" : "audio resumed");
    }
    void stopAll() { note("audio stopAll"); }
    // -1 marks a category never set, since every volume the tests expect lies between 0 and 1.
    std::array<float, 2> volumes{-1, -1};
    bool paused = false;
};

struct FakeAssets {};

struct FakeRenderer {
    // Hands out its own scene and quad list; render compares the scene's address with its own to
    // tell whether the loop drew the empty scene or the session's.
    Renderer::Scene& scene() { return m_scene; }
    std::vector<Renderer::UiQuad>& quads() { return m_quads; }
    // Returns true every time, so every frame the loop runs goes on to draw.
    bool beginFrame() {
        note("begin");
        return true;
    }
    void render(const Renderer::Scene& scene, const std::vector<Renderer::UiQuad>& quads) {
        note(&scene == &m_scene ? "render empty scene" : "render session scene");
        // Cleared per render, so drawn holds only the last frame's tags, in drawing order.
        drawn.clear();
        for (const auto& q : quads)
            drawn.push_back(static_cast<int>(q.rect[0]));
    }
    void endFrame() { note("end"); }
    // Logs each texture id released; the picture tests match these lines against the ids their
    // stores handed out.
    void releaseTexture(uint32_t id) { note("release " + std::to_string(id)); }
    void prepareScenePipelines() {}

    FakeStats stats;
    std::vector<int> drawn; // tags of the quads of the last render
    Renderer::Scene m_scene;
    std::vector<Renderer::UiQuad> m_quads;
};

// Records updates and events, and exposes the flags (checkpoint, fade, failure, cut-scene) that
// tests set to steer the loop.
struct FakeSession {
    struct Music {
        void reset(FakeAudio&) { note("music reset"); }
    };

    FakeSession(const Game::StartupOptions&, FakeRenderer&, FakeAudio& audio, FakeAssets&) : audio(audio) {
        note("session built");
    }
    // Logs the level it loaded, so tests can see which session the starter destroyed and when,
    // relative to loading the next.
    ~FakeSession() { note("session destroyed " + loaded.level); }
    bool load(const SessionStart& setup) {
        note("load " + setup.level);
        loaded = setup;
        checkpoint = setup.checkpoint;
        // A non-empty save path gives the session a fresh checkpoint, so the load-a-save test can
        // check that the loop keeps the checkpoint the session ends up with.
        if (!setup.savePath.empty())
            checkpoint = std::make_shared<Game::SaveFile>();
        // Returns false only for the level named in g_unplayable, after recording the setup, so
        // the failed session still reports its level when destroyed.
        return setup.level != g_unplayable;
    }
    void update(float dt) { updates.push_back(dt); }
    void handleEvent(const Event& event) { events.push_back(event); }
    void buildRenderList(std::vector<Renderer::UiQuad>& quads) { addQuad(quads, SessionTag); }
    std::vector<std::string> messageLines() const { return {"line"}; }
    std::array<Game::CarriedItem, 4> resultTexts() const { return carried; }
    Game::SceneResult writeResults() const { return results; }
    void releaseMouse() { note("release mouse"); }

    FakeAudio& audio;
    Renderer::Scene scene;
    std::shared_ptr<Game::SaveFile> checkpoint;
    bool newCheckpoint = false;
    // Tests set this to 1.49 and 1.5 to bracket the point at which the loop treats the level as
    // complete.
    float levelCompleteFade = 0;
    bool levelFailed = false;
    struct {
        bool open = false;
        bool closed = false;
        // The cut-scene counts as playing only between being opened and closed, which decides
        // whether Escape goes to the session or pauses.
        bool playing() const { return open && !closed; }
    } cutscene;
    Music music;

    SessionStart loaded;
    std::vector<float> updates;
    std::vector<Event> events;
    std::array<Game::CarriedItem, 4> carried;
    Game::SceneResult results;
};

struct FakeFrontend {
    // Records every menu input, runs the optional hook, then returns the next queued action, or a
    // default-built action when none is queued.
    FrontendAction handleInput(int32_t input) {
        inputs.push_back(input);
        if (onInput)
            onInput(input);
        if (actions.empty())
            return {};
        FrontendAction a = actions.front();
        actions.pop_front();
        return a;
    }
    void update(float) { ++updates; }
    void draw(std::vector<Renderer::UiQuad>& quads) { addQuad(quads, FrontendTag); }
    void open() { note("frontend open"); }
    Game::BitmapFont pageArt(int32_t) const { return {}; }
    // When picturesPerScreen is set, each loading screen replaces levelPictures with a new store
    // holding one 1x1 picture, leaving the previous store's textures for the loop to release.
    void drawLoadingScreen(std::vector<Renderer::UiQuad>& quads, const SessionStart& setup) {
        note("loading screen " + setup.level);
        addQuad(quads, LoadingTag);
        if (picturesPerScreen) {
            levelPictures = std::make_unique<Renderer::TextureStore>();
            levelPictures->addPicture("picload", 1, 1, std::vector<uint8_t>(4, 255), 0);
        }
    }
    void showLevelFailed() { note("show level failed"); }
    void showLevelUnavailable(const std::string& level) { note("level unavailable " + level); }
    void drawLevelFailed(std::vector<Renderer::UiQuad>& quads) { addQuad(quads, FailedTag); }
    void showLevelComplete(const Game::SceneResult& r) {
        note("show level complete " + std::to_string(r.scene));
    }
    // Logs the line count and whether a checkpoint came along; the pause page is opened with the
    // session's one message line.
    void setLevels(std::vector<std::string> lines, std::shared_ptr<Game::SaveFile> checkpoint) {
        note("in-game page with " + std::to_string(lines.size()) + " lines" +
             (checkpoint ? " and a checkpoint" : ""));
    }
    void bindKey(int32_t code) { boundKeys.push_back(code); }
    void bindPadButton(uint32_t bits) { boundPads.push_back(bits); }

    // Page 16 with waitingForBinding set is what the tests use for the controls page capturing a
    // binding.
    int32_t page = 0;
    bool waitingForBinding = false;
    bool gameCompleted = false;
    std::vector<Game::LevelEntry> levels;
    std::unique_ptr<Renderer::TextureStore> levelPictures;
    bool picturesPerScreen = false; // each loading screen brings one picture of its own
    std::unique_ptr<Renderer::TextureStore> bonusPictures;
    std::function<void(int32_t)> onInput; // what the page does with an input besides its action

    std::vector<int32_t> inputs;
    std::deque<FrontendAction> actions;
    std::vector<int32_t> boundKeys;
    std::vector<uint32_t> boundPads;
    int updates = 0;
};

struct FakeOverlay {
    // Adds a quad only when enabled; the loop is expected to draw it after the screen, so it lands
    // last in drawn.
    void draw(std::vector<Renderer::UiQuad>& quads, const Game::BitmapFont&) const {
        if (enabled)
            addQuad(quads, OverlayTag);
    }
    // Records the elapsed time the loop passes each frame, which the timing tests compare against
    // the clock advance.
    void build(float elapsed, float, const FakeStats&) { elapsedSeen.push_back(elapsed); }
    bool enabled = false;
    std::vector<float> elapsedSeen;
};

// Type bundle given as the template argument to SessionStarterT and MainLoop, so both use the
// doubles above in place of the engine classes.
struct FakeTypes {
    using Session = FakeSession;
    using Frontend = FakeFrontend;
    using Renderer = FakeRenderer;
    using Audio = FakeAudio;
    using Assets = FakeAssets;
    using Overlay = FakeOverlay;
};

// Builds a key-down event; repeat marks an auto-repeat of a held key, which the loop treats
// differently from a fresh press.
Event keyEvent(uint32_t keycode, uint32_t scancode = 0, bool repeat = false) {
    Event e;
    e.type = EventType::KeyDown;
    e.key.key = keycode;
    e.key.scancode = scancode;
    e.key.down = true;
    e.key.repeat = repeat;
    return e;
}

// Kinds used in the tests: 1 starts a scene, 2 loads a save, 3 quits, 4 resumes, 5 quits to the
// menu, 6 continues and 7 retries, while 0 and 8 are ignored.
FrontendAction action(int32_t kind, int32_t scene = 0, bool useCheckpoint = false,
                      std::string savePath = "") {
    return FrontendAction{kind, scene, useCheckpoint, std::move(savePath)};
}

constexpr uint64_t Frame = 16'000'000; // 16 ms

class MainLoopTest : public ::testing::Test {
public:
    void SetUp() override {
        // The dummy driver lets SDL start its video and gamepad subsystems without a display, so
        // the tests can push and poll real events.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_TRUE(Engine::Sdl::initVideoSubsystem());
        ASSERT_TRUE(Engine::Sdl::initGamepadSubsystem());
        // Drains events SDL queued during startup, so a test's frame sees only the events it
        // pushed.
        Event drain;
        while (Engine::Sdl::pollEvent(drain)) {
        }
        g_log.clear();
        g_unplayable.clear();
        g_now = 1'000'000'000;
        // Set to the same instant as the clock, so the first frame's elapsed time is exactly the
        // advance given to frame().
        loop.previousTime = g_now;
        options.level = "OPTIONLEVEL";
        // Lists scenes 1 to 21 as L1 to L21; scene numbers are 1-based while the progress indices
        // the tests check are 0-based, so L3 maps to index 2.
        for (int32_t scene = 1; scene <= 21; ++scene)
            frontend.levels.push_back({scene, "L" + std::to_string(scene), ""});
    }
    // Quits SDL so the next test's SetUp starts the subsystems afresh.
    void TearDown() override { Engine::Sdl::quit(); }

    void push(const Event& e) { ASSERT_TRUE(Engine::Sdl::pushEvent(e)); }
    void pushKey(uint32_t keycode, uint32_t scancode = 0, bool repeat = false) {
        push(keyEvent(keycode, scancode, repeat));
    }
    // Moves the clock, then runs one loop iteration; the result is false once a quit has been
    // handled.
    bool frame(uint64_t advance = Frame) {
        g_now += advance;
        return loop.frame();
    }
    // Starts a level directly through the starter, without going through the front end.
    void start(const std::string& level) {
        SessionStart setup;
        setup.level = level;
        starter(setup);
    }
    // Queues the action and presses Return, which the loop turns into menu input 4, so handleInput
    // is called and hands the action back in the same frame.
    void act(FrontendAction action) {
        frontend.actions.push_back(action);
        pushKey(Engine::Keycode::Return);
        frame();
    }
    // Dereferences without a check; call only while a session exists.
    FakeSession& session() { return *sessionPtr; }
    bool logged(const std::string& line) const {
        return std::find(g_log.begin(), g_log.end(), line) != g_log.end();
    }

    Game::StartupOptions options;
    FakeRenderer renderer;
    FakeAudio audio;
    FakeAssets assets;
    FakeFrontend frontend;
    Game::SceneProgress progress;
    SessionStart currentSetup;
    std::unique_ptr<FakeSession> sessionPtr;
    std::shared_ptr<Game::SaveFile> lastCheckpoint;
    // Declared after every member it takes, since members are built in declaration order; the loop
    // below likewise follows the starter and the overlay.
    Game::SessionStarterT<FakeTypes> starter{frontend, progress, currentSetup, renderer,      sessionPtr,
                                             options,  audio,    assets,       lastCheckpoint};
    FakeOverlay overlay;
    Game::MainLoop<FakeTypes> loop{starter, overlay, 0, fakeClock};
};

TEST_F(MainLoopTest, MenuKeys) {
    using namespace Engine::Keycode;
    // Maps each key, fresh or repeated, to the menu input expected: arrows and WASD navigate even
    // when repeated, while Return, Space, keypad Enter, Escape and Backspace count only as fresh
    // presses, and other letters give nothing.
    struct Case {
        uint32_t keycode;
        bool repeat;
        int input; // -1 none
    } cases[] = {
        {Up, false, 0},        {W, false, 0},           {Down, false, 1},
        {S, false, 1},         {Left, false, 2},        {A, false, 2},
        {Right, false, 3},     {D, false, 3},           {Return, false, 4},
        {Space, false, 4},     {KeypadEnter, false, 4}, {Escape, false, 5},
        {Backspace, false, 5}, {Up, true, 0},           {S, true, 1},
        {A, true, 2},          {Right, true, 3},        {Return, true, -1},
        {Space, true, -1},     {KeypadEnter, true, -1}, {Escape, true, -1},
        {Backspace, true, -1}, {'x', false, -1},        {'q', false, -1},
    };
    for (const Case& c : cases) {
        frontend.inputs.clear();
        pushKey(c.keycode, 0, c.repeat);
        Event up = keyEvent(c.keycode);
        up.type = EventType::KeyUp;
        push(up); // key releases are not menu inputs
        EXPECT_TRUE(frame());
        std::vector<int32_t> expected;
        if (c.input >= 0)
            expected.push_back(c.input);
        EXPECT_EQ(frontend.inputs, expected) << c.keycode << (c.repeat ? " repeated" : "");
        // With no session, the front end is the only thing drawn.
        EXPECT_THAT(renderer.drawn, ElementsAre(FrontendTag));
    }
    EXPECT_TRUE(logged("render empty scene"));
}

TEST_F(MainLoopTest, EscapePausesOrEndsTheCutscene) {
    start("L1");
    frame();
    ASSERT_EQ(session().updates.size(), 1u);

    // A playing cut-scene takes Escape; the session ends it.
    session().cutscene.open = true;
    // Escape during the cut-scene reaches the session as an ordinary event rather than pausing.
    pushKey(Engine::Keycode::Escape);
    frame();
    ASSERT_EQ(session().events.size(), 1u);
    EXPECT_EQ(session().events[0].key.key, Engine::Keycode::Escape);
    EXPECT_FALSE(loop.frontendActive);
    EXPECT_EQ(session().updates.size(), 2u);

    // A repeated Escape and other keys go to the session as well.
    session().cutscene.closed = true;
    // With the cut-scene closed but this press a repeat, Escape still does not pause; both keys
    // reach the session, bringing it to three events.
    pushKey(Engine::Keycode::Escape, 41, true);
    pushKey('e', 8);
    frame();
    EXPECT_EQ(session().events.size(), 3u);
    EXPECT_FALSE(loop.frontendActive);

    // Once the cut-scene has closed, Escape pauses: the mouse is released, sound paused, the in-game
    // page opened, and the level is neither updated nor drawn.
    g_log.clear();
    pushKey(Engine::Keycode::Escape);
    frame();
    EXPECT_TRUE(loop.frontendActive);
    EXPECT_TRUE(audio.paused);
    EXPECT_EQ(session().events.size(), 3u);
    EXPECT_EQ(session().updates.size(), 3u);
    // The expected log fixes the order: the mouse is released and audio paused before the pause
    // page is set up, then a frame draws only the front end over the empty scene.
    EXPECT_THAT(g_log, ElementsAre("release mouse", "audio paused", "in-game page with 1 lines", "begin",
                                   "render empty scene", "end"));
    EXPECT_THAT(renderer.drawn, ElementsAre(FrontendTag));

    // Paused, keys go to the front end; resume (action 4) goes back to play.
    frontend.actions.push_back(action(4));
    pushKey(Engine::Keycode::Escape);
    frame();
    // Escape while paused is input 5 to the front end; the queued action 4 then resumes, and the
    // session is updated and drawn again in the same frame.
    EXPECT_THAT(frontend.inputs, ElementsAre(5));
    EXPECT_FALSE(loop.frontendActive);
    EXPECT_FALSE(audio.paused);
    EXPECT_EQ(session().updates.size(), 4u);
    EXPECT_THAT(renderer.drawn, ElementsAre(SessionTag));
}

TEST_F(MainLoopTest, F7TogglesTheOverlayOnEveryScreen) {
    struct Case {
        const char* screen;
        void (*enter)(MainLoopTest&);
        Tag screenTag;
    } cases[] = {
        {"menu", [](MainLoopTest&) {}, FrontendTag},
        {"controls page waiting for a binding",
         [](MainLoopTest& t) {
             t.frontend.page = 16;
             t.frontend.waitingForBinding = true;
         },
         FrontendTag},
        {"playing", [](MainLoopTest& t) { t.start("L1"); }, SessionTag},
        {"paused",
         [](MainLoopTest& t) {
             t.start("L1");
             t.pushKey(Engine::Keycode::Escape);
             t.frame();
         },
         FrontendTag},
        {"failed",
         [](MainLoopTest& t) {
             t.start("L1");
             t.session().levelFailed = true;
             t.frame();
         },
         SessionTag},
    };
    for (const Case& c : cases) {
        // Resets shared state between cases, since the fixture is built once for all of them.
        sessionPtr.reset();
        frontend = FakeFrontend();
        frontend.levels.push_back({1, "L1", ""});
        loop.frontendActive = loop.levelFailed = false;
        overlay.enabled = false;
        c.enter(*this);

        // Two fresh presses in separate frames: the first turns the overlay on, the second off.
        pushKey(Engine::Keycode::F7, 64);
        frame();
        EXPECT_TRUE(overlay.enabled) << c.screen;
        EXPECT_EQ(renderer.drawn.front(), c.screenTag) << c.screen;
        EXPECT_EQ(renderer.drawn.back(), OverlayTag) << c.screen;
        pushKey(Engine::Keycode::F7, 64);
        frame();
        EXPECT_FALSE(overlay.enabled) << c.screen;
        EXPECT_NE(renderer.drawn.back(), OverlayTag) << c.screen;
        // F7 reaches neither the front end nor the session nor the remapping.
        EXPECT_TRUE(frontend.inputs.empty()) << c.screen;
        EXPECT_EQ(std::count(frontend.boundKeys.begin(), frontend.boundKeys.end(), 1007), 0) << c.screen;
        if (sessionPtr) {
            for (const Event& e : session().events)
                EXPECT_NE(e.key.key, Engine::Keycode::F7) << c.screen;
        }
    }

    // A held F7 does not toggle again.
    sessionPtr.reset();
    frontend = FakeFrontend();
    loop.frontendActive = loop.levelFailed = false;
    // A press and a repeat in one frame: only the press toggles, so the overlay ends up on.
    pushKey(Engine::Keycode::F7, 64);
    pushKey(Engine::Keycode::F7, 64, true);
    frame();
    EXPECT_TRUE(overlay.enabled);

    // Nor does it bind F7 on the controls page: its repeats never reach a waiting capture.
    frontend.page = 16;
    frontend.waitingForBinding = true;
    pushKey(Engine::Keycode::F7, 64);
    pushKey(Engine::Keycode::F7, 64, true);
    pushKey(Engine::Keycode::F7, 64, true);
    frame();
    EXPECT_FALSE(overlay.enabled);
    EXPECT_TRUE(frontend.boundKeys.empty());
    EXPECT_TRUE(frontend.waitingForBinding);
}

TEST_F(MainLoopTest, ControlsPageRoutesInputsToTheBindings) {
    frontend.page = 16;
    frontend.waitingForBinding = true;
    Event mouse;
    mouse.type = EventType::MouseButtonDown;
    mouse.button.button = 3;
    Event wheelDown;
    wheelDown.type = EventType::MouseWheel;
    wheelDown.wheel.y = -1;
    Event south;
    south.type = EventType::GamepadButtonDown;
    south.gbutton.button = 0;
    south.gbutton.which = 5;
    Event guide = south;
    guide.gbutton.button = 5;
    Event dpadRight = south;
    dpadRight.gbutton.button = 14;
    Event southUp = south;
    southUp.type = EventType::GamepadButtonUp;
    Event keyUp = keyEvent('a', 4);
    keyUp.type = EventType::KeyUp;

    // Pushed in order: key 'a', Escape, a repeated 'a', mouse button 3, wheel down, pad south, pad
    // guide, two releases and pad right. The expected key codes line up with 'a', Escape, the
    // repeat, the mouse button and the wheel; the pad bits come from south and right, while guide
    // and both releases give nothing.
    pushKey('a', 4);
    pushKey(Engine::Keycode::Escape, 41);
    pushKey('a', 4, true);
    push(mouse);
    push(wheelDown);
    push(south);
    push(guide);
    push(southUp);
    push(keyUp);
    push(dpadRight);
    frame();
    EXPECT_THAT(frontend.boundKeys, ElementsAre(65, 1000, 65, 10002, 10006));
    EXPECT_THAT(frontend.boundPads, ElementsAre(1u, 32768u));
    // Nothing reaches handleInput while a binding is being captured, Escape included.
    EXPECT_TRUE(frontend.inputs.empty());

    // Not waiting: the same page takes menu keys.
    frontend.waitingForBinding = false;
    // With capture off, the same Escape becomes menu input 5 and no new binding is added.
    pushKey(Engine::Keycode::Escape, 41);
    frame();
    EXPECT_THAT(frontend.inputs, ElementsAre(5));
    EXPECT_EQ(frontend.boundKeys.size(), 5u);
}

TEST_F(MainLoopTest, VolumesAndBrightnessEveryFrame) {
    struct Case {
        int32_t effects, music, brightness;
        float effectVolume, musicVolume, term;
    } cases[] = {
        {14, 14, 6, 14 / 15.0f, 14 / 15.0f, 0.9f},
        {15, 3, 0, 1.0f, 0.2f, 1.2f},
        {0, 15, 20, 0.0f, 1.0f, 0.2f},
    };
    // Runs once on the menu and once with a session, since both screens must apply the options
    // each frame.
    for (bool withSession : {false, true}) {
        if (withSession)
            start("L1");
        for (const Case& c : cases) {
            // Indices 2, 3 and 22 of the options block are the ones the loop is expected to read
            // for effects, music and brightness.
            options.optionsBlock[2] = c.effects;
            options.optionsBlock[3] = c.music;
            options.optionsBlock[22] = c.brightness;
            frame();
            EXPECT_FLOAT_EQ(audio.volumes[0], c.effectVolume);
            EXPECT_FLOAT_EQ(audio.volumes[1], c.musicVolume);
            EXPECT_FLOAT_EQ(renderer.scene().composite.brightness, c.term);
        }
    }
}

TEST_F(MainLoopTest, FrameTime) {
    start("L1");
    struct Case {
        uint64_t ns;
        float dt;
    } cases[] = {{16'000'000, 0.016f}, {2'000'000'000, 0.1f}, {100'000'000, 0.1f}, {50'000'000, 0.05f}};
    for (const Case& c : cases) {
        overlay.elapsedSeen.clear();
        frame(c.ns);
        EXPECT_FLOAT_EQ(session().updates.back(), c.dt);
        ASSERT_EQ(overlay.elapsedSeen.size(), 1u);
        EXPECT_FLOAT_EQ(overlay.elapsedSeen[0], static_cast<float>(static_cast<double>(c.ns) * 1e-9));
    }
}

// Under the test clock every frame advances the game by the step however long it took, while the
// overlay still gets the wall time; the present hook runs once per frame between drawing and presenting.
TEST_F(MainLoopTest, FixedStepAndPresentHook) {
    start("L1");
    // With fixedStep set, a 1 ms frame and a 2 s frame alike update the session by exactly 1/30 s.
    loop.fixedStep = 1.0f / 30.0f;
    loop.beforePresent = [] { note("hook"); };
    for (uint64_t ns : {1'000'000ull, 2'000'000'000ull, 33'000'000ull}) {
        overlay.elapsedSeen.clear();
        g_log.clear();
        frame(ns);
        EXPECT_FLOAT_EQ(session().updates.back(), 1.0f / 30.0f);
        ASSERT_EQ(overlay.elapsedSeen.size(), 1u);
        EXPECT_FLOAT_EQ(overlay.elapsedSeen[0], static_cast<float>(static_cast<double>(ns) * 1e-9));
        // The hook must appear exactly once and be followed directly by "end".
        const auto hook = std::find(g_log.begin(), g_log.end(), "hook");
        ASSERT_NE(hook, g_log.end());
        ASSERT_NE(std::next(hook), g_log.end());
        EXPECT_EQ(*std::next(hook), "end");
        EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "hook"), 1);
    }
}

TEST_F(MainLoopTest, LevelCompleteAndContinue) {
    struct Case {
        std::string level;
        int32_t resultScene; // 0-based, as the session reports it
        std::string next;    // empty: back to the main menu
    } cases[] = {
        {"L2", 1, "L3"},       {"L19", 18, "L20"}, {"L20", 19, ""}, // scene 20 is the last that leads on
        {"L21", 20, ""},                                            // the last list entry
        {"ELSEWHERE", -1, ""},                                      // not a listed level
        {"l2", 1, "L3"}, // a level option in other letter case still finds its list entry
    };
    for (const Case& c : cases) {
        // Each case starts from fresh progress with a checkpoint recorded at index 7, to see
        // whether a completion clears it.
        progress = Game::SceneProgress();
        progress.checkpointScene = 7;
        lastCheckpoint.reset();
        loop.frontendActive = false;
        start(c.level);
        session().carried = {Game::CarriedItem{"pipe", 1}, {}, {}, Game::CarriedItem{"bottle", 2}};
        session().results.scene = c.resultScene;
        session().results.grade = 3;
        if (c.resultScene >= 0)
            progress.checkpointScene = 7;

        // 1.49 leaves the level running and 1.5 ends it, so the threshold lies between the two.
        session().levelCompleteFade = 1.49f;
        frame();
        EXPECT_FALSE(loop.frontendActive) << c.level;
        const size_t updates = session().updates.size();

        g_log.clear();
        session().levelCompleteFade = 1.5f;
        frame();
        EXPECT_TRUE(loop.frontendActive) << c.level;
        EXPECT_EQ(session().updates.size(), updates) << c.level;
        // Ending stops the sound and resets the music before the results page is shown, all before
        // the frame is drawn with the front end.
        EXPECT_THAT(g_log, ElementsAre("release mouse", "audio stopAll", "music reset",
                                       "show level complete " + std::to_string(c.resultScene), "begin",
                                       "render empty scene", "end"))
            << c.level;
        // A listed result stores grade, completion and the carried items in that scene's slot,
        // makes it current and drops the checkpoint; with -1, the scene fields keep their values.
        if (c.resultScene >= 0) {
            const auto& slot = progress.slots[c.resultScene];
            EXPECT_TRUE(slot.completed);
            EXPECT_EQ(slot.grade, 3);
            EXPECT_TRUE(slot.itemsStored);
            EXPECT_EQ(slot.items[3].name, "bottle");
            EXPECT_EQ(progress.currentScene, c.resultScene);
            EXPECT_EQ(progress.checkpointScene, -1);
        } else {
            EXPECT_EQ(progress.currentScene, -1);
            EXPECT_EQ(progress.checkpointScene, 7);
        }

        // The results stay up (the session is not updated again) until the player continues.
        frame();
        EXPECT_EQ(session().updates.size(), updates) << c.level;
        g_log.clear();
        testing::internal::CaptureStderr();
        // Action 6 continues from the results page; stderr is captured to check the message
        // printed when a next level starts.
        act(action(6));
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(loop.frontendActive);
        if (c.next.empty()) {
            EXPECT_FALSE(sessionPtr) << c.level;
            EXPECT_TRUE(logged("frontend open")) << c.level;
            EXPECT_EQ(err, "");
        } else {
            ASSERT_TRUE(sessionPtr);
            EXPECT_EQ(session().loaded.level, c.next);
            // The message takes scene numbers from the level names by dropping the first letter,
            // e.g. L19 to L20 prints "scene 19 complete, starting scene 20".
            EXPECT_EQ(err, "main: scene " + c.level.substr(1) + " complete, starting scene " +
                               c.next.substr(1) + "\n");
            EXPECT_EQ(session().updates.size(), 1u) << "the next level runs in the same frame";
        }
    }
}

// A level listed for an earlier scene and for the last one counts as the last: continuing from the
// game-complete page opens the front end (the credits) rather than the entry after its first listing.
TEST_F(MainLoopTest, NothingLeadsOnFromTheGameCompletePage) {
    // Index 19 is scene 20, so L2 is now listed at both index 1 and index 19.
    frontend.levels[19].levelName = "L2";
    start("L2");
    g_log.clear();
    testing::internal::CaptureStderr();
    frontend.gameCompleted = true;
    // Puts the loop straight onto the front end, as a results page would leave it, without playing
    // the level to its end.
    loop.frontendActive = true;
    act(action(6));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(sessionPtr);
    EXPECT_TRUE(logged("frontend open"));

    // Without the page, the same level leads on to the entry after its first listing.
    frontend.gameCompleted = false;
    start("L2");
    testing::internal::CaptureStderr();
    loop.frontendActive = true;
    act(action(6));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "main: scene 2 complete, starting scene 3\n");
    ASSERT_TRUE(sessionPtr);
    EXPECT_EQ(session().loaded.level, "L3");
}

TEST_F(MainLoopTest, LevelFailedAndRetry) {
    start("L3");
    auto checkpoint = std::make_shared<Game::SaveFile>();
    session().checkpoint = checkpoint;
    session().levelFailed = true;
    g_log.clear();
    // One frame with levelFailed set puts up the failed screen once, drawn over the session, which
    // is still updated that frame.
    frame();
    EXPECT_TRUE(loop.levelFailed);
    EXPECT_FALSE(loop.frontendActive);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "show level failed"), 1);
    EXPECT_EQ(session().updates.size(), 1u);
    EXPECT_THAT(renderer.drawn, ElementsAre(SessionTag, FailedTag));
    EXPECT_TRUE(logged("render session scene"));

    // The session keeps updating under the failed screen, which takes the keys.
    g_log.clear();
    pushKey(Engine::Keycode::Escape);
    frame();
    EXPECT_EQ(session().updates.size(), 2u);
    EXPECT_FALSE(logged("show level failed"));
    EXPECT_THAT(frontend.inputs, ElementsAre(5));
    EXPECT_TRUE(session().events.empty());
    EXPECT_FALSE(audio.paused);

    // Retry: the same level from the running session's checkpoint, without items or a save.
    currentSetup.characterOnly = true;
    act(action(7));
    EXPECT_FALSE(loop.levelFailed);
    ASSERT_TRUE(sessionPtr);
    EXPECT_EQ(session().loaded.level, "L3");
    EXPECT_EQ(session().loaded.checkpoint, checkpoint);
    EXPECT_FALSE(session().loaded.characterOnly);
    EXPECT_FALSE(session().loaded.items);
    // The retried session's checkpoint becomes the kept one, and its scene index is 2 for L3.
    EXPECT_EQ(lastCheckpoint, checkpoint);
    EXPECT_EQ(progress.checkpointScene, 2);
    pushKey('e', 8);
    frame();
    EXPECT_EQ(session().events.size(), 1u);
}

// A retry that arrives while no level runs (the session already gone) starts nothing.
TEST_F(MainLoopTest, RetryWithoutASessionStartsNothing) {
    // The stored setup names a level, yet with no session running the retry builds nothing and the
    // menu stays on screen.
    currentSetup.level = "L3";
    act(action(7));
    EXPECT_FALSE(sessionPtr);
    EXPECT_FALSE(logged("session built"));
    EXPECT_THAT(renderer.drawn, ElementsAre(FrontendTag));
}

// The GPU copies of a loading screen's pictures go once the next loading screen has replaced them,
// so starting level after level does not pile them up; the new screen's own stay.
TEST_F(MainLoopTest, LoadingScreenReleasesThePreviousScreensPictures) {
    frontend.picturesPerScreen = true;
    start("L1");
    ASSERT_TRUE(frontend.levelPictures);
    // ids lists the texture ids the store holds; one picture gives one id.
    const std::vector<uint32_t> first = frontend.levelPictures->ids();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_THAT(g_log, Not(Contains(testing::StartsWith("release "))));
    g_log.clear();
    start("L2");
    const std::vector<uint32_t> second = frontend.levelPictures->ids();
    ASSERT_EQ(second.size(), 1u);
    // The old screen's picture is released only after the new loading screen has been presented,
    // and before the old session is destroyed and the new one built.
    EXPECT_THAT(g_log, ElementsAre("loading screen L2", "begin", "render empty scene", "end",
                                   "release " + std::to_string(first[0]), "session destroyed L1",
                                   "session built", "load L2"));
}

// The bonus picture's GPU copies go when the page that shows it drops its dictionary, and only then.
TEST_F(MainLoopTest, LeavingTheBonusPictureReleasesItsPictures) {
    frontend.bonusPictures = std::make_unique<Renderer::TextureStore>();
    frontend.bonusPictures->addPicture("p1", 1, 1, std::vector<uint8_t>(4, 255), 0);
    frontend.bonusPictures->addPicture("p2", 1, 1, std::vector<uint8_t>(4, 255), 0);
    const std::vector<uint32_t> ids = frontend.bonusPictures->ids();
    ASSERT_EQ(ids.size(), 2u);
    // The hook drops the picture store when the page receives Back, as leaving the picture page
    // would.
    frontend.onInput = [&](int32_t input) {
        if (input == Game::Frontend::Back)
            frontend.bonusPictures.reset();
    };
    // Up leaves the store in place, so nothing may be released yet.
    pushKey(Engine::Keycode::Up);
    frame();
    EXPECT_THAT(g_log, Not(Contains(testing::StartsWith("release "))));
    // Escape reaches the hook as Back; the loop is then expected to release both ids.
    pushKey(Engine::Keycode::Escape);
    frame();
    EXPECT_THAT(g_log, testing::IsSupersetOf(
                           {"release " + std::to_string(ids[0]), "release " + std::to_string(ids[1])}));
    g_log.clear();
    // With the store already gone, a second Back has nothing left to release.
    pushKey(Engine::Keycode::Escape);
    frame();
    EXPECT_THAT(g_log, Not(Contains(testing::StartsWith("release "))));
}

TEST_F(MainLoopTest, StartSession) {
    // Scene 1 (index 0) completed with items: a fresh start of scene 2 carries them in.
    progress.recordResult(0, 2);
    progress.storeItems(0, {Game::CarriedItem{"knife", 1}, {}, {}, {}});
    start("L1");
    g_log.clear();
    SessionStart setup;
    setup.level = "L2";
    starter(setup);
    // The starter shows the loading screen and presents a whole frame before destroying the old
    // session, building the new one and loading.
    EXPECT_THAT(g_log, ElementsAre("loading screen L2", "begin", "render empty scene", "end",
                                   "session destroyed L1", "session built", "load L2"));
    EXPECT_THAT(renderer.drawn, ElementsAre(LoadingTag));
    // The quad list is left empty once the loading frame is done.
    EXPECT_TRUE(renderer.quads().empty());
    ASSERT_TRUE(session().loaded.items);
    EXPECT_EQ((*session().loaded.items)[0].name, "knife");
    EXPECT_TRUE(setup.items) << "the caller's setup is completed";
    // The starter writes the completed setup back to currentSetup, which a later retry reads.
    EXPECT_EQ(currentSetup.level, "L2");
    EXPECT_TRUE(currentSetup.items);
    // L2 is index 1, and a fresh start drops any checkpoint scene.
    EXPECT_EQ(progress.currentScene, 1);
    EXPECT_EQ(progress.checkpointScene, -1);

    struct Case {
        const char* what;
        SessionStart setup;
        bool items;
        int32_t current, checkpointScene;
    };
    auto kept = std::make_shared<Game::SaveFile>();
    SessionStart withCheckpoint;
    withCheckpoint.level = "L2";
    withCheckpoint.checkpoint = kept;
    SessionStart fromSave;
    fromSave.level = "L2";
    fromSave.savePath = "/saves/GAME1.SAV";
    SessionStart characterOnly;
    characterOnly.level = "L2";
    characterOnly.characterOnly = true;
    SessionStart unlisted;
    unlisted.level = "NOWHERE";
    SessionStart noCarry;
    noCarry.level = "L4"; // index 3 takes nothing over
    SessionStart otherCase;
    otherCase.level = "l3"; // the list's names are lower case, a level option may be upper case
    // Both scene fields start at 9: a checkpoint or save start sets both to the level's index,
    // other starts set the checkpoint to -1, and an unlisted level leaves both at 9. No case
    // carries items in.
    Case cases[] = {
        {"from a checkpoint", withCheckpoint, false, 1, 1},
        {"from a save", fromSave, false, 1, 1},
        {"character only", characterOnly, false, 1, -1},
        {"not a listed level", unlisted, false, 9, 9},
        {"a scene that carries nothing", noCarry, false, 3, -1},
        {"a name in other letter case", otherCase, false, 2, -1},
    };
    for (Case& c : cases) {
        progress.currentScene = progress.checkpointScene = 9;
        lastCheckpoint = kept;
        starter(c.setup);
        EXPECT_EQ(session().loaded.items.has_value(), c.items) << c.what;
        EXPECT_EQ(progress.currentScene, c.current) << c.what;
        EXPECT_EQ(progress.checkpointScene, c.checkpointScene) << c.what;
        // The kept checkpoint is replaced by the session's own when it has one, and left alone
        // otherwise.
        EXPECT_EQ(lastCheckpoint, session().checkpoint ? session().checkpoint : kept) << c.what;
    }

    // The last list entry of a name gives the scene.
    frontend.levels.push_back({7, "L2", ""});
    start("L2");
    EXPECT_EQ(progress.currentScene, 6);
}

TEST_F(MainLoopTest, FrontEndActions) {
    // Start scene 3 from the menu: with its kept checkpoint only when asked and when it belongs there.
    auto kept = std::make_shared<Game::SaveFile>();
    struct Case {
        bool useCheckpoint;
        int32_t checkpointScene;
        int32_t scene;
        std::string level;
        bool fromCheckpoint;
    } cases[] = {
        {true, 2, 3, "L3", true},
        {false, 2, 3, "L3", false},
        {true, 1, 3, "L3", false},
        {true, 2, 0, "OPTIONLEVEL", false},  // no such scene number: the level option
        {true, 21, 22, "OPTIONLEVEL", true}, // past the list, but the checkpoint's scene
    };
    for (const Case& c : cases) {
        // Dropping the session first makes each case start from the menu.
        sessionPtr.reset();
        lastCheckpoint = kept;
        progress.checkpointScene = c.checkpointScene;
        act(action(1, c.scene, c.useCheckpoint));
        ASSERT_TRUE(sessionPtr);
        EXPECT_EQ(session().loaded.level, c.level);
        EXPECT_EQ(session().loaded.checkpoint == kept, c.fromCheckpoint)
            << c.scene << " " << c.checkpointScene;
    }

    // Load a save.
    sessionPtr.reset();
    // Scene 5 resolves to L5 and the save path is passed through; the checkpoint the session got
    // from the save becomes the kept one.
    act(action(2, 5, false, "/saves/GAME3.SAV"));
    EXPECT_EQ(session().loaded.level, "L5");
    EXPECT_EQ(session().loaded.savePath, "/saves/GAME3.SAV");
    EXPECT_EQ(lastCheckpoint, session().checkpoint);

    // Quit to the menu from the pause page.
    pushKey(Engine::Keycode::Escape);
    frame();
    ASSERT_TRUE(loop.frontendActive);
    g_log.clear();
    act(action(5));
    EXPECT_FALSE(sessionPtr);
    EXPECT_FALSE(loop.frontendActive);
    EXPECT_FALSE(loop.levelFailed);
    EXPECT_FALSE(audio.paused);
    // Only the first four log entries are checked: the session goes, sound stops and resumes, and
    // the menu opens, in that order.
    EXPECT_THAT(std::vector<std::string>(g_log.begin(), g_log.begin() + 4),
                ElementsAre("session destroyed L5", "audio stopAll", "audio resumed", "frontend open"));

    // Unknown kinds do nothing; quit ends the loop at the end of the frame.
    act(action(0));
    act(action(8));
    EXPECT_FALSE(sessionPtr);
    frontend.actions.push_back(action(3));
    pushKey(Engine::Keycode::Return);
    g_log.clear();
    // Quit still lets the frame render, so the log ends with "end", and only then does frame()
    // return false.
    EXPECT_FALSE(frame());
    EXPECT_EQ(g_log.back(), "end");
}

TEST_F(MainLoopTest, NewCheckpointAndQuitEvent) {
    start("L4");
    auto reached = std::make_shared<Game::SaveFile>();
    session().checkpoint = reached;
    session().newCheckpoint = true;
    // The loop takes the session's new checkpoint as the kept one, clears the flag and records
    // index 3 for L4.
    EXPECT_TRUE(frame());
    EXPECT_FALSE(session().newCheckpoint);
    EXPECT_EQ(lastCheckpoint, reached);
    EXPECT_EQ(progress.checkpointScene, 3);

    // The quit event finishes the frame, then the loop ends.
    Event quit;
    quit.type = EventType::Quit;
    push(quit);
    g_log.clear();
    const size_t updates = session().updates.size();
    // The session is still updated in the frame that handles the quit event.
    EXPECT_FALSE(frame());
    EXPECT_EQ(session().updates.size(), updates + 1);
    EXPECT_EQ(g_log.back(), "end");
}

// A level whose world does not load is not played, however it was reached: the main page names it,
// sound stops, no flag of the previous level stays set, and the scene progress and the kept checkpoint
// stay as they were, so nothing a save would write changes.
TEST_F(MainLoopTest, ALevelThatCannotBePlayedReturnsToTheMainMenu) {
    struct Case {
        const char* route;
        std::function<void()> reach; // leaves the loop just before the action that starts L3
        FrontendAction action;
    };
    const auto kept = std::make_shared<Game::SaveFile>();
    // Each route reaches L3 another way: continuing after scene 2 (result index 1), choosing scene
    // 3 with its checkpoint, loading a save while paused, and retrying after a failure.
    const Case cases[] = {
        {"continue after scene 2",
         [&] {
             start("L2");
             session().results.scene = 1;
             session().levelCompleteFade = 1.5f;
             frame();
         },
         action(6)},
        {"scene select from the menu", [] {}, action(1, 3, true)},
        {"load game from the pause page",
         [&] {
             start("L5");
             pushKey(Engine::Keycode::Escape);
             frame();
         },
         action(2, 3, false, "slot.sav")},
        {"retry after failing",
         [&] {
             start("L3");
             session().levelFailed = true;
             frame();
         },
         action(7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route);
        g_unplayable.clear();
        sessionPtr.reset();
        loop.levelFailed = loop.frontendActive = false;
        progress = Game::SceneProgress();
        lastCheckpoint = kept;
        c.reach();
        // L3 is made unplayable only after reach(), so the retry route can first start L3
        // normally.
        g_unplayable = "L3";
        // Read after reach(), so the checks cover only what the failed start itself changes.
        const int32_t currentScene = progress.currentScene, checkpointScene = progress.checkpointScene;
        g_log.clear();
        testing::internal::CaptureStderr();
        act(c.action);
        const std::string err = testing::internal::GetCapturedStderr();
        // Searched for rather than compared, since the continue route prints its own line before
        // this one.
        EXPECT_NE(err.find("main: level L3 not started: its files are missing or damaged\n"),
                  std::string::npos)
            << err;
        EXPECT_FALSE(sessionPtr);
        // The session is built and loaded, then destroyed once its load fails.
        EXPECT_TRUE(logged("session destroyed L3"));
        EXPECT_TRUE(logged("level unavailable L3"));
        EXPECT_TRUE(logged("audio stopAll"));
        EXPECT_FALSE(audio.paused);
        EXPECT_FALSE(loop.levelFailed);
        EXPECT_FALSE(loop.frontendActive);
        EXPECT_EQ(progress.currentScene, currentScene);
        EXPECT_EQ(progress.checkpointScene, checkpointScene);
        EXPECT_EQ(lastCheckpoint, kept);
        EXPECT_THAT(renderer.drawn, ElementsAre(FrontendTag));

        // The menu takes the keys from then on.
        frontend.inputs.clear();
        // Down, as menu input 1, shows the front end has the keys again.
        pushKey(Engine::Keycode::Down);
        frame();
        EXPECT_THAT(frontend.inputs, ElementsAre(1));
    }
}

} // namespace
