#pragma once

#include "Assets/record_text.h"
#include "Engine/input.h"
#include "Engine/sdl_events.h"
#include "Game/FrontEnd/frontend.h"
#include "Game/Saves/scene_progress.h"
#include "Game/Saves/session_start.h"
#include "Game/Session/startup_options.h"
#include "Renderer/scene.h"
#include "Renderer/texture_store.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The frame loop and the level flow between the front end and the level sessions. The loop is
// written over a set of collaborator types (`Types::Session`, `Frontend`, `Renderer`, `Audio`,
// `Assets`, `Overlay`) so that it can run against stand-ins; main runs it with the real ones
// (RealLoopTypes, main_loop.cpp).
namespace Game {

class SaveFile;

// Where the loop writes the screen brightness term of a scene.
inline void setSceneBrightness(Renderer::Scene& scene, float value) {
    scene.composite.brightness = value;
}

// The level folder of a scene number counted from 1: its level-list entry, else the level option.
template <class Front>
std::string levelForScene(const Front& frontend, const StartupOptions& options, int32_t scene) {
    if (scene >= 1 && static_cast<size_t>(scene) <= frontend.levels.size())
        return frontend.levels[static_cast<size_t>(scene) - 1].levelName;
    return options.level;
}

// Replaces the running level session with a new one built from the setup (which it may complete
// with carried items). Built once by main over the objects it owns. A level that cannot be played
// (its world did not load) is not kept: the front end's main page names it, the scene progress and
// the kept checkpoint stay as they were, and the result is false.
template <class Types> struct SessionStarterT {
    typename Types::Frontend& frontend;
    SceneProgress& progress;
    SessionStart& currentSetup;
    typename Types::Renderer& renderer;
    std::unique_ptr<typename Types::Session>& session;
    StartupOptions& options;
    typename Types::Audio& audio;
    typename Types::Assets& assets;
    std::shared_ptr<SaveFile>& lastCheckpoint;

    bool operator()(SessionStart& setup) {
        int32_t sceneIndex = -1; // the last matching list entry wins
        for (const auto& entry : frontend.levels)
            if (Assets::iequals(entry.levelName, setup.level))
                sceneIndex = entry.sceneNumber > 0 ? entry.sceneNumber - 1 : -1;

        if (!setup.checkpoint && setup.savePath.empty() && !setup.characterOnly && sceneIndex >= 0)
            if (auto items = progress.carriedItems(sceneIndex))
                setup.items = *items;
        currentSetup = setup;

        // One loading frame while the old level is still held, then the old session goes before the
        // new one is built so that two levels are never loaded at once.
        // The loading screen replaces the previous one's pictures: their GPU copies go too.
        auto& quads = renderer.quads();
        std::vector<uint32_t> oldPictures;
        if (frontend.levelPictures)
            oldPictures = frontend.levelPictures->ids();
        frontend.drawLoadingScreen(quads, setup);
        renderer.beginFrame();
        renderer.render(renderer.scene(), quads);
        renderer.endFrame();
        quads.clear();
        for (uint32_t id : oldPictures)
            renderer.releaseTexture(id);

        // The level's pipelines build while it loads.
        renderer.prepareScenePipelines();
        session.reset();
        session = std::make_unique<typename Types::Session>(options, renderer, audio, assets);
        if (!session->load(setup)) {
            std::cerr << "main: level " << setup.level << " not started: its files are missing or damaged\n";
            session.reset();
            audio.stopAll();
            audio.setPaused(false);
            frontend.showLevelUnavailable(setup.level);
            return false;
        }
        if (session->checkpoint)
            lastCheckpoint = session->checkpoint;
        if (sceneIndex >= 0) {
            progress.currentScene = sceneIndex;
            progress.checkpointScene = session->checkpoint ? sceneIndex : -1;
        }
        return true;
    }
};

// Menu input of a key press in the front end; repeats move the cursor but never accept or go back.
inline std::optional<int32_t> menuInputOfKey(const Engine::Event::Key& key) {
    using namespace Engine;
    switch (key.key) {
    case Keycode::Up:
    case Keycode::W:
        return Frontend::Up;
    case Keycode::Down:
    case Keycode::S:
        return Frontend::Down;
    case Keycode::Left:
    case Keycode::A:
        return Frontend::Left;
    case Keycode::Right:
    case Keycode::D:
        return Frontend::Right;
    case Keycode::Return:
    case Keycode::Space:
    case Keycode::KeypadEnter:
        if (key.repeat)
            return std::nullopt;
        return Frontend::Accept;
    case Keycode::Escape:
    case Keycode::Backspace:
        if (key.repeat)
            return std::nullopt;
        return Frontend::Back;
    default:
        return std::nullopt;
    }
}

template <class Types> class MainLoop {
public:
    using Clock = uint64_t (*)();

    MainLoop(SessionStarterT<Types>& startSession, typename Types::Overlay& overlay, uint64_t startTimeNs,
             Clock clock = Engine::Sdl::ticksNS)
        : previousTime(startTimeNs), m_start(startSession), m_overlay(overlay), m_clock(clock) {}

    // Runs frames until the window's quit event or the front end's quit action.
    void run() {
        while (frame()) {
        }
    }

    // One frame; false when the loop is to end.
    bool frame();

    bool levelFailed = false;
    bool frontendActive = false; // the front end shows over the running session
    bool continueRequested = false;
    uint64_t previousTime;
    // Quads appended over everything else each frame; only automated runs set it.
    std::function<void(std::vector<Renderer::UiQuad>&)> extraQuads;
    // Called after the frame is drawn and before it is presented; only automated runs set it.
    std::function<void()> beforePresent;
    // The game time of every frame whatever the wall time (automated runs); unset: the wall time
    // since the last frame, at most 0.1 s. The performance overlay measures wall time either way.
    std::optional<float> fixedStep;

private:
    void handleEvent(const Engine::Event& event);
    void frontendEvent(const Engine::Event& event);
    void applyAction(const FrontendAction& action);
    // Starts the setup's level; when it cannot be played the main page shows and no flag of the
    // previous level stays set.
    void startLevel(SessionStart& setup);
    void pause();
    void continueToNextScene();
    void completeLevel();

    auto& session() { return m_start.session; }

    SessionStarterT<Types>& m_start;
    typename Types::Overlay& m_overlay;
    Clock m_clock;
    bool m_running = true;
};

template <class Types> bool MainLoop<Types>::frame() {
    auto& renderer = m_start.renderer;
    auto& frontend = m_start.frontend;
    auto& quads = renderer.quads();
    m_running = true;
    continueRequested = false;

    Engine::Event event;
    while (Engine::Sdl::pollEvent(event))
        handleEvent(event);

    const uint64_t now = m_clock();
    const double elapsed = static_cast<double>(now - previousTime) * 1e-9;
    const float dt = fixedStep ? *fixedStep : static_cast<float>(std::min(elapsed, 0.1));

    const OptionsBlock& words = m_start.options.optionsBlock;
    m_start.audio.setCategoryVolume(0, static_cast<float>(words[OptionWord::EffectVolume]) / 15.0f);
    m_start.audio.setCategoryVolume(1, static_cast<float>(words[OptionWord::MusicVolume]) / 15.0f);
    setSceneBrightness(renderer.scene(), 1.2f - static_cast<float>(words[OptionWord::Brightness]) / 20.0f);

    if (continueRequested)
        continueToNextScene();

    bool sessionDrawn = false;
    if (session() && !frontendActive) {
        if (session()->levelCompleteFade >= 1.5f) {
            completeLevel();
        } else {
            if (!levelFailed && session()->levelFailed) {
                levelFailed = true;
                frontend.showLevelFailed();
                frontendActive = false;
            }
            session()->update(dt);
            if (session()->newCheckpoint) {
                session()->newCheckpoint = false;
                m_start.lastCheckpoint = session()->checkpoint;
                m_start.progress.checkpointScene = m_start.progress.currentScene;
            }
            session()->buildRenderList(quads);
            if (levelFailed) {
                frontend.update(dt);
                frontend.drawLevelFailed(quads);
            }
            m_overlay.draw(quads, frontend.pageArt(0));
            if (extraQuads)
                extraQuads(quads);
            renderer.beginFrame();
            renderer.render(session()->scene, quads);
            sessionDrawn = true;
        }
    }
    if (!sessionDrawn) {
        // The level is not drawn behind the menus, the pause page or the results.
        frontend.update(dt);
        frontend.draw(quads);
        m_overlay.draw(quads, frontend.pageArt(0));
        if (extraQuads)
            extraQuads(quads);
        renderer.beginFrame();
        renderer.render(renderer.scene(), quads);
    }

    const double cpuMs = static_cast<double>(m_clock() - now) * 1e-6;
    if (beforePresent)
        beforePresent();
    renderer.endFrame();
    quads.clear();
    m_overlay.build(static_cast<float>(elapsed), static_cast<float>(cpuMs), renderer.stats);

    if (!m_running)
        return false;
    previousTime = now;
    return true;
}

template <class Types> void MainLoop<Types>::handleEvent(const Engine::Event& event) {
    Engine::Input::handleDeviceEvent(event);
    if (event.type == Engine::EventType::Quit) {
        m_running = false;
        return;
    }
    const bool keyPress = event.type == Engine::EventType::KeyDown && !event.key.repeat;
    if (keyPress && event.key.key == Engine::Keycode::F7) {
        m_overlay.enabled = !m_overlay.enabled;
        return;
    }
    if (session() && !levelFailed && !frontendActive) {
        if (keyPress && event.key.key == Engine::Keycode::Escape) {
            if (session()->cutscene.playing())
                session()->handleEvent(event); // the session ends the cut-scene
            else
                pause();
            return;
        }
        session()->handleEvent(event);
        return;
    }
    frontendEvent(event);
}

template <class Types> void MainLoop<Types>::frontendEvent(const Engine::Event& event) {
    auto& frontend = m_start.frontend;
    if (frontend.page == Frontend::ControlsPage && frontend.waitingForBinding) {
        // F7 belongs to the performance overlay: a held F7's repeats are no binding either.
        if (event.type == Engine::EventType::KeyDown && event.key.key == Engine::Keycode::F7)
            return;
        if (int32_t code = Engine::Input::codeOfEvent(event))
            frontend.bindKey(code);
        else if (uint32_t bit = Engine::Input::padBitOfEvent(event))
            frontend.bindPadButton(bit);
        return;
    }
    if (event.type != Engine::EventType::KeyDown)
        return;
    auto input = menuInputOfKey(event.key);
    if (!input)
        return;
    // Leaving the bonus picture drops its dictionary: the GPU copies of its pictures go with it.
    std::vector<uint32_t> shownPictures;
    if (frontend.bonusPictures)
        shownPictures = frontend.bonusPictures->ids();
    const FrontendAction action = frontend.handleInput(*input);
    if (!frontend.bonusPictures || frontend.bonusPictures->ids() != shownPictures)
        for (uint32_t id : shownPictures)
            m_start.renderer.releaseTexture(id);
    applyAction(action);
}

template <class Types> void MainLoop<Types>::applyAction(const FrontendAction& action) {
    auto& start = m_start;
    switch (action.kind) {
    case 1: { // start a scene, from the kept checkpoint when it belongs to that scene
        SessionStart setup;
        setup.level = levelForScene(start.frontend, start.options, action.scene);
        if (action.useCheckpoint && start.lastCheckpoint &&
            static_cast<int64_t>(action.scene) - 1 == start.progress.checkpointScene)
            setup.checkpoint = start.lastCheckpoint;
        startLevel(setup);
        break;
    }
    case 2: { // load a save
        SessionStart setup;
        setup.level = levelForScene(start.frontend, start.options, action.scene);
        setup.savePath = action.savePath;
        startLevel(setup);
        break;
    }
    case 3:
        m_running = false;
        break;
    case 4:
        start.audio.setPaused(false);
        frontendActive = false;
        break;
    case 5: // quit to the menu
        session().reset();
        start.audio.stopAll();
        start.audio.setPaused(false);
        start.frontend.open();
        levelFailed = false;
        frontendActive = false;
        break;
    case 6:
        continueRequested = true;
        frontendActive = false;
        break;
    case 7: { // retry from the running session's checkpoint; without a session there is nothing to retry
        if (!session())
            break;
        SessionStart setup;
        setup.level = start.currentSetup.level;
        setup.checkpoint = session()->checkpoint;
        startLevel(setup);
        levelFailed = false;
        break;
    }
    default:
        break;
    }
}

template <class Types> void MainLoop<Types>::startLevel(SessionStart& setup) {
    if (m_start(setup))
        return;
    levelFailed = false;
    frontendActive = false;
}

template <class Types> void MainLoop<Types>::pause() {
    session()->releaseMouse();
    m_start.audio.setPaused(true);
    m_start.frontend.setLevels(session()->messageLines(), session()->checkpoint);
    frontendActive = true;
}

template <class Types> void MainLoop<Types>::continueToNextScene() {
    const auto& levels = m_start.frontend.levels;
    auto found = std::find_if(levels.begin(), levels.end(), [&](const auto& entry) {
        return Assets::iequals(entry.levelName, m_start.currentSetup.level);
    });
    // After the game-complete page nothing leads on, even where the last scene's level is also listed
    // for an earlier scene: the front end opens, and shows the credits.
    if (!m_start.frontend.gameCompleted && found != levels.end() && std::next(found) != levels.end() &&
        found->sceneNumber <= 19) {
        const auto& next = *std::next(found);
        std::cerr << "main: scene " << found->sceneNumber << " complete, starting scene " << next.sceneNumber
                  << "\n";
        SessionStart setup;
        setup.level = next.levelName;
        startLevel(setup);
        return;
    }
    session().reset();
    m_start.frontend.open();
}

template <class Types> void MainLoop<Types>::completeLevel() {
    auto& running = *session();
    running.releaseMouse();
    m_start.audio.stopAll();
    running.music.reset(running.audio);
    const SceneResult results = running.writeResults();
    if (results.scene >= 0) {
        SceneProgress& progress = m_start.progress;
        progress.recordResult(results.scene, results.grade);
        progress.storeItems(results.scene, running.resultTexts());
        progress.currentScene = results.scene;
        progress.checkpointScene = -1;
    }
    m_start.frontend.showLevelComplete(results);
    frontendActive = true;
}

} // namespace Game

// The loop over the engine's own objects, as main runs it.
namespace Renderer {
class VulkanRenderer;
}
namespace Audio {
class AudioEngine;
}
namespace Game {

class AssetStore;

class GameSession;
struct PerfOverlay;

struct RealLoopTypes {
    using Session = GameSession;
    using Frontend = Game::Frontend;
    using Renderer = Renderer::VulkanRenderer;
    using Audio = Audio::AudioEngine;
    using Assets = AssetStore;
    using Overlay = PerfOverlay;
};

using SessionStarter = SessionStarterT<RealLoopTypes>;

struct TestRunSwitches;

// Runs the frame loop until the user quits or the automated run's switches end it.
void runMainLoop(SessionStarter& startSession, PerfOverlay& overlay, uint64_t startTimeNs,
                 const TestRunSwitches& testRun);

} // namespace Game
