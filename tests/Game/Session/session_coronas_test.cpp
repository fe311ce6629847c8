#include "Game/AI/hunter.h"
#include "Game/Characters/character_body.h"
#include "Game/Characters/dff_library.h"
#include "Game/Session/game_session.h"
#include "Game/Tables/type_data.h"
#include "Game/World/level_world.h"
#include "Renderer/camera.h"
#include "Renderer/light.h"
#include "tests/Game/Session/sample_session_fixture.h"
#include "tests/support/log_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>

using SessionTests::logOf;
using SessionTests::SampleSession;

namespace {

using TestSupport::countOf;

Assets::InstRecord lampRecord(int32_t id, float x, const std::string& model = "lamp") {
    Assets::InstRecord r;
    r.typeName = model;
    r.name = "lamp" + std::to_string(id);
    r.className = "Light_Inst";
    r.position = {x, 0, 0};
    r.id = id;
    return r;
}

// Lends the session's runtime a level world and a model library of the test's own for its scope.
struct LentWorld {
    Game::LevelRuntime& runtime;
    Game::LevelWorld world;
    std::shared_ptr<Game::DffLibrary> library = std::make_shared<Game::DffLibrary>();
    Game::LevelWorld* savedWorld;
    std::shared_ptr<Game::DffLibrary> savedLibrary;
    explicit LentWorld(Game::LevelRuntime& r)
        : runtime(r), savedWorld(r.levelWorld), savedLibrary(r.modelLibrary) {
        runtime.levelWorld = &world;
        runtime.modelLibrary = library;
    }
    ~LentWorld() {
        runtime.levelWorld = savedWorld;
        runtime.modelLibrary = savedLibrary;
    }
};

} // namespace

TEST(SessionCoronas, LevelLampsUpToEighty) {
    SampleSession f;
    Game::GameSession& s = *f.session;
    LentWorld lent(*s.runtime);
    lent.world.scale = 2.0f;
    lent.world.centre = {1, 0, 0};
    // 81 lamps (one lower-case class, one with a HOTSPOT, turned 90 degrees about the file's z) and
    // a prop that is no lamp.
    Assets::InstRecord prop = lampRecord(500, 0);
    prop.className = "Base_Inst";
    lent.world.instances.push_back(prop);
    for (int32_t i = 0; i < 81; ++i)
        lent.world.instances.push_back(lampRecord(100 + i, float(i)));
    lent.world.instances[1].className = "light_inst";
    lent.world.instances[2].typeName = "hot_lamp";
    lent.world.instances[2].rotation = {0, 0, std::sqrt(0.5f), std::sqrt(0.5f)};
    Assets::DffClump clump;
    clump.namedFrames = {{"Other", {5, 5, 5}}, {"hotspot", {1, 0, 0}}};
    lent.library->clumps = {clump};
    lent.library->clumpIndexByName = {{"hot_lamp", 0}, {"lamp", -1}};

    const std::string log = logOf([&] { s.rebuildCoronas(); });
    EXPECT_EQ(countOf(log, "session: coronas 80\n"), 1u) << log;
    ASSERT_EQ(s.coronas.size(), 80u);
    EXPECT_EQ(s.coronas.front().key, 100);
    EXPECT_EQ(s.coronas.back().key, 179);
    EXPECT_EQ(s.coronas.front().position, Math::Vector3(-2, 0, 0)); // (0 - 1) x 2
    // (1 - 1) x 2, then the frame's (1, 0, 0) x 2 turned: rows (0, 0, -1), (0, 1, 0), (1, 0, 0).
    const Math::Vector3 hot = s.coronas[1].position;
    EXPECT_NEAR(hot.x, 0.0f, 1e-5f);
    EXPECT_NEAR(hot.y, 0.0f, 1e-5f);
    EXPECT_NEAR(hot.z, 2.0f, 1e-5f);

    // Without a level world the list is emptied and nothing is logged.
    s.runtime->levelWorld = nullptr;
    s.renderState.visibleCoronas = {Game::VisibleCorona{}};
    EXPECT_EQ(logOf([&] { s.rebuildCoronas(); }), "");
    EXPECT_TRUE(s.coronas.empty());
    EXPECT_TRUE(s.renderState.visibleCoronas.empty());
}

TEST(SessionCoronas, SampleLampDrawsWhenFaced) {
    SampleSession f;
    Game::GameSession& s = *f.session;
    // The sample's three lamps; only lamp03 has a brightness.
    ASSERT_EQ(s.coronas.size(), 3u);
    ASSERT_NE(s.camera, nullptr);
    const Game::Corona& lamp = s.coronas[2];
    EXPECT_EQ(lamp.brightness, 255.0f);
    EXPECT_EQ(lamp.flags, 5 | Game::Corona::kGhosts);
    // Seen from 6 m in front, level with it: the main sprite is centred on screen.
    s.camera->setPose(lamp.position - Math::Vector3{0, 0, 6}, 3.14159265f, 0, 0);
    s.camera->refresh();
    s.updateCoronas();
    ASSERT_FALSE(s.renderState.visibleCoronas.empty());
    const Game::VisibleCorona& main = s.renderState.visibleCoronas.back();
    EXPECT_NEAR((main.rect[0] + main.rect[2]) / 2, 0.5f, 1e-3f);
    EXPECT_NEAR((main.rect[1] + main.rect[3]) / 2, 0.5f, 1e-3f);
    EXPECT_GE(main.colour[0], 25);
    // Looking away: none of the lamp's.
    const Game::VisibleCorona faced = main;
    s.camera->setPose(lamp.position - Math::Vector3{0, 0, 6}, 0, 0, 0);
    s.camera->refresh();
    s.updateCoronas();
    EXPECT_EQ(std::count_if(s.renderState.visibleCoronas.begin(), s.renderState.visibleCoronas.end(),
                            [&](const Game::VisibleCorona& v) { return v.colour == faced.colour; }),
              0);
}

namespace {

// A torch weapon: its lamp 0.1, 0.2, 0.3 along the weapon bone, pointing along the bone's y.
Game::EntityType torchGun() {
    Game::EntityType torch;
    torch.name = "torch_gun";
    torch.torchLight = true;
    torch.torchLightPos = {0.1f, 0.2f, 0.3f};
    torch.torchLightOrien = {0, 0, 90};
    return torch;
}

// Gives every sample hunter the weapon, adds hunters on the first one's body until there are
// `count`, and puts it all back at the end of the scope.
struct TorchHunters {
    Game::LevelRuntime& runtime;
    size_t sampleCount;
    std::vector<const Game::EntityType*> saved;
    TorchHunters(Game::LevelRuntime& r, const Game::EntityType& weapon, size_t count)
        : runtime(r), sampleCount(r.hunters.size()) {
        for (auto& hunter : runtime.hunters) {
            saved.push_back(hunter->heldItemType);
            hunter->heldItemType = &weapon;
        }
        // The added hunters share the first one's character without owning it.
        const std::shared_ptr<Game::Character> body(std::shared_ptr<void>{},
                                                    runtime.hunters.front()->character->character());
        while (runtime.hunters.size() < count) {
            runtime.hunters.push_back(std::make_unique<Game::Hunter>(
                "extra", std::make_unique<Game::CharacterBody>(body), Math::Vector3{}, 0.0f,
                Game::HunterType{}, 100.0f, 'M', Game::HunterBodySize{}));
            runtime.hunters.back()->heldItemType = &weapon;
        }
    }
    ~TorchHunters() {
        runtime.hunters.resize(sampleCount);
        for (size_t i = 0; i < sampleCount; ++i)
            runtime.hunters[i]->heldItemType = saved[i];
    }
};

} // namespace

TEST(SessionTorches, TenHoldersLightTheirTorches) {
    SampleSession f;
    Game::GameSession& s = *f.session;
    ASSERT_GE(s.runtime->hunters.size(), 1u);
    const Game::EntityType torch = torchGun();
    TorchHunters hunters(*s.runtime, torch, 10);
    s.runtime->heldItem = &torch;
    f.options.aiLog = true;

    // The player and ten hunters: the first ten are holders, the player first.
    std::string log = logOf([&] { s.updateTorches(); });
    EXPECT_EQ(countOf(log, "session: torches lit "), 1u) << log;
    EXPECT_EQ(countOf(log, "session: torches lit 10\n"), 1u) << log;
    ASSERT_EQ(s.torchLights.size(), 10u);
    for (const Renderer::Light* light : s.torchLights) {
        EXPECT_EQ(light->lightType, 1);
        EXPECT_EQ(std::bit_cast<uint32_t>(light->innerAngle), 0x3EAFA0D6u);
        EXPECT_EQ(std::bit_cast<uint32_t>(light->outerAngle), 0x3EAFA0D6u);
        EXPECT_EQ(light->colour, (std::array<float, 4>{0.65f, 0.8f, 0.91f, 1.0f}));
        EXPECT_EQ(light->extra, 1.0f);
        EXPECT_EQ(light->range, 14.0f);
        EXPECT_TRUE(light->castsShadow);
        EXPECT_EQ(light->mask, 3);
        EXPECT_EQ(light->intensity, 1.0f);
    }
    // Each hunter's torch (not the player's) has its lamp; the eleventh holder gets nothing.
    size_t lamps = 0;
    for (const Game::Corona& c : s.torchCoronas)
        lamps += c.flags == 0x101;
    EXPECT_EQ(lamps, 9u);

    // The light sits at the bone's matrix times the offset and points along the bone's y.
    Math::Matrix4 bone;
    ASSERT_TRUE(s.runtime->hunters.front()->character->character()->bonePosition(1075, bone));
    const Renderer::Light& first = *s.torchLights[1];
    const Math::Vector3 at = bone.transformPoint({0.1f, 0.2f, 0.3f});
    const Math::Vector3 along = Math::normalize(bone.transformDirection({0, 1, 0}));
    EXPECT_NEAR(Math::length(first.position - at), 0.0f, 1e-5f);
    EXPECT_NEAR(Math::length(first.direction - along), 0.0f, 1e-4f);

    // The player drops the torch and the first hunter dies: nine holders, the tenth light goes dark.
    s.runtime->heldItem = nullptr;
    s.runtime->hunters.front()->state = Game::HunterState::Dead;
    log = logOf([&] { s.updateTorches(); });
    EXPECT_EQ(countOf(log, "session: torches lit 9\n"), 1u) << log;
    EXPECT_EQ(s.torchLights.size(), 10u);
    EXPECT_EQ(s.torchLights[8]->intensity, 1.0f);
    EXPECT_EQ(s.torchLights[9]->intensity, 0.0f);
    // Only changes are logged, and only with the AI log.
    EXPECT_EQ(logOf([&] { s.updateTorches(); }), "");
    f.options.aiLog = false;
    s.runtime->hunters.front()->state = Game::HunterState::Active;
    EXPECT_EQ(logOf([&] { s.updateTorches(); }), "");
}

TEST(SessionTorches, GlareWhenPointingAtTheCamera) {
    SampleSession f;
    Game::GameSession& s = *f.session;
    const Game::EntityType torch = torchGun();
    TorchHunters hunters(*s.runtime, torch, 1);
    for (size_t i = 1; i < s.runtime->hunters.size(); ++i) // one holder
        s.runtime->hunters[i]->heldItemType = nullptr;
    s.runtime->heldItem = nullptr;
    s.updateTorches();
    const Math::Vector3 p = s.torchLights[0]->position;
    const Math::Vector3 d = s.torchLights[0]->direction;
    const Math::Vector3 side = Math::normalize(
        Math::cross(d, std::abs(d.y) < 0.9f ? Math::Vector3{0, 1, 0} : Math::Vector3{1, 0, 0}));
    const struct Case {
        float f;
        float glare; // -1: none
    } cases[] = {{-1.0f, 255.0f}, {-0.95f, 255.0f}, {-0.9f, 255.0f}, {-0.55f, 127.5f},
                 {-0.19f, -1.0f}, {0.0f, -1.0f},    {1.0f, -1.0f}};
    for (const Case& c : cases) {
        // The torch at p seen from a camera 5 m away, the direction to it making cosine f with d.
        s.camera->position = p - (d * c.f + side * std::sqrt(1.0f - c.f * c.f)) * 5.0f;
        s.updateTorches();
        ASSERT_EQ(s.torchCoronas.size(), c.glare < 0 ? 1u : 2u) << c.f;
        const Game::Corona& lamp = s.torchCoronas[0];
        EXPECT_EQ(lamp.flags, 0x101);
        EXPECT_EQ((std::array<int32_t, 3>{lamp.red, lamp.green, lamp.blue}),
                  (std::array<int32_t, 3>{102, 153, 196}));
        EXPECT_EQ(lamp.distanceLimit, 40.0f);
        EXPECT_NEAR(Math::length(lamp.direction - d), 0.0f, 1e-6f);
        if (c.glare >= 0) {
            const Game::Corona& glare = s.torchCoronas[1];
            EXPECT_NEAR(glare.brightness, c.glare, 0.05f) << c.f;
            EXPECT_EQ(glare.flags, 0x41);
            EXPECT_EQ(glare.distanceLimit, 70.0f);
            EXPECT_EQ(glare.leastWidth, 0.01f);
            EXPECT_EQ(glare.direction, Math::Vector3{});
        }
    }
    // The camera on the torch: no glare.
    s.camera->position = p;
    s.updateTorches();
    EXPECT_EQ(s.torchCoronas.size(), 1u);
}
