/*
 * These tests cover placing props from pak/modelspc.dff: parsing the damage state from atomic
 * names, meshes for each prop instance, lamp lights from models, marking shadow casters by model
 * name, a missing model file, and parameter lights built from instance words. PlacedLevel writes
 * the test models, sets scale 1, registers a crate picture, numbers the records in order and runs
 * placeProps under stderr capture. Most checks then read the world's per-instance atomics,
 * movableProps, propClumps and the scene's lights.
 */
#include "Game/World/level_world.h"
#include "Renderer/light.h"
#include "Renderer/mesh.h"
#include "Renderer/scene.h"
#include "tests/Game/World/level_fixture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;
using namespace LevelFixture;

namespace {

constexpr float kDegree = std::numbers::pi_v<float> / 180.0f;

// Filters the scene's entities down to its lights, in scene order.
std::vector<Renderer::Light*> lightsOf(const Renderer::Scene& scene) {
    std::vector<Renderer::Light*> lights;
    for (const auto& entity : scene.entities)
        if (auto* light = dynamic_cast<Renderer::Light*>(entity.get()))
            lights.push_back(light);
    return lights;
}

// A level world whose instances are the given records (ids in order), placed from the test props.
struct PlacedLevel {
    TestSupport::TempDir dir;
    Game::LevelWorld world;
    Renderer::Scene scene;
    std::string log;

    // The ids come from nextInstanceId, so they follow the records' order. Scale is set before
    // placement, and the crate picture lets crate meshes receive a texture.
    explicit PlacedLevel(std::vector<Assets::InstRecord> records) {
        writeFile(dir.path() / "pak/modelspc.dff", propModels());
        world.scale = 1;
        world.textures.addPicture("crate", 2, 2, std::vector<uint8_t>(16, 255), 0);
        for (Assets::InstRecord& record : records) {
            record.id = world.nextInstanceId++;
            world.instances.push_back(std::move(record));
        }
        CaptureStderr();
        world.placeProps(scene, dir.str());
        log = GetCapturedStderr();
    }
    const Assets::InstRecord& at(size_t i) const { return world.instances[i]; }
};

// Nine records: two crates, two lamps, a door, gate01 (whose record is expected to slide), a
// Hunter_Inst that is not a prop type, a model name the file lacks, and a door model with no
// triangles.
std::vector<Assets::InstRecord> testInstances() {
    return {
        instance("crate", "crate01", "Base_Inst", {1, 2, 3}),
        instance("crate", "crate02", "Base_Inst", {0, 0, 0}, {1, 0, 0, 0}),
        instance("lamp", "lamp01", "Light_Inst", {0, -1, 0}, {0, 0, 0, 1}, spotWords()),
        instance("lamp", "lamp02", "Light_Inst", {4, -5, 0}, {0, 0, 0, 1},
                 {0, 0, 0, word(1.0f), word(0.9f), word(0.7f)}),
        instance("door", "door01", "Door_Inst", {-2, 0, 0}),
        instance("gate(sd)", "gate01", "Base_Inst"),
        instance("crate", "hunter01", "Hunter_Inst"),
        instance("nosuch", "ghost", "Base_Inst"),
        instance("hollow", "hatch", "Door_Inst"),
    };
}

} // namespace

// The state is the number after a final "_L", made only of decimal digits up to the last character
// and fitting in int32. Anything else gives -1: a lowercase l, trailing text, no digits, a sign,
// or 2147483648 and above.
TEST(PlacedProps, DamageStateFromTheAtomicName) {
    struct Case {
        const char* name;
        int32_t state;
    } cases[] = {
        {"lamp_L2", 2},        {"lamp_L0", 0},
        {"lamp_L2b", -1},      {"lamp", -1},
        {"lamp_L", -1},        {"a_L1_L3", 3},
        {"a_L3_x", -1},        {"lamp_l2", -1},
        {"_L12", 12},          {"x_L2147483647", 2147483647},
        {"x_L2147483648", -1}, {"x_L99999999999999999999", -1},
        {"x_L-1", -1},         {"", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Game::damageStateOf(c.name), c.state) << c.name;
}

TEST(PlacedProps, PlacesEveryPropClassInstanceFromItsClump) {
    PlacedLevel level(testInstances());
    // Of the nine records, the hunter is not a prop and nosuch has no model, leaving seven placed.
    // The meshes come to 2 crates + 2 × 3 lamp atomics + door + gate = 10.
    EXPECT_EQ(level.log, "level: light lamp01 type 1 flags 1 at (0, 0, 1)\n"
                         "level: props placed=7 skippedNoModel=1 meshes=10 untextured=8 prelitAtomics=6\n"
                         "level: lights=1 (4, 5)\n");
    Game::LevelWorld& world = level.world;

    // Two crates from one clump, each with its own mesh; the hidden collision face makes none.
    const auto& first = world.atomicsOfInstance(level.at(0));
    const auto& second = world.atomicsOfInstance(level.at(1));
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NE(first[0], second[0]);
    const Renderer::Mesh& crate = *first[0];
    EXPECT_EQ(crate.triangles.size(), 2u);
    EXPECT_EQ(crate.material.flags, 0x101809u);
    EXPECT_NE(crate.material.texture, nullptr);
    EXPECT_FLOAT_EQ(crate.material.colour[1], 128.0f / 255.0f);
    EXPECT_EQ(crate.material.colour[3], 1.0f);
    EXPECT_TRUE(crate.castsShadow);
    EXPECT_FALSE(crate.dynamicShadow);
    // Stored (1, 2, 3) is placed at (1, 3, -2); the corner (1, 1, 0) of the model lands at (2, 4, -2).
    EXPECT_EQ(crate.boundsMin, Math::Vector3(1, 3, -2));
    EXPECT_EQ(crate.boundsMax, Math::Vector3(2, 4, -2));
    // The quaternion (1, 0, 0, 0) turns the second crate half a turn about X: up becomes down and
    // the normal (0, 0, 1) becomes (0, 0, -1).
    EXPECT_EQ(second[0]->boundsMin, Math::Vector3(0, -1, 0));
    EXPECT_EQ(second[0]->vertices[0].normal, Math::Vector3(0, 0, -1));

    // Lamps: meshes never cast shadows; the damage atomics start by their state.
    const auto& lamp = world.atomicsOfInstance(level.at(3));
    ASSERT_EQ(lamp.size(), 3u);
    for (const Renderer::Mesh* mesh : lamp) {
        EXPECT_FALSE(mesh->castsShadow);
        EXPECT_EQ(mesh->shadeMode, 1);
    }
    EXPECT_TRUE(lamp[0]->visible);  // no suffix
    EXPECT_TRUE(lamp[1]->visible);  // _L0
    EXPECT_FALSE(lamp[2]->visible); // _L1
    // Atomics with a suffix are visible only when their state equals the instance's state; the one
    // without a suffix stays visible.
    world.setInstanceState(level.at(3), 1);
    EXPECT_TRUE(lamp[0]->visible);
    EXPECT_FALSE(lamp[1]->visible);
    EXPECT_TRUE(lamp[2]->visible);
    world.setInstanceState(level.at(3), 0);
    EXPECT_TRUE(lamp[1]->visible);
    EXPECT_FALSE(lamp[2]->visible);

    // Not props, not found: nothing, and no lamp light for a lamp with a parameter light.
    EXPECT_TRUE(world.atomicsOfInstance(level.at(6)).empty());
    EXPECT_TRUE(world.atomicsOfInstance(level.at(7)).empty());
    // findLight finds lamp01 by id because of its parameter light. lamp02's light comes from its
    // model and is not registered there.
    EXPECT_NE(world.findLight(level.at(2).id), nullptr);
    EXPECT_EQ(world.findLight(level.at(3).id), nullptr);

    // Doors and sliding props; a door model without triangles keeps its record.
    ASSERT_EQ(world.movableProps.size(), 3u);
    const auto& door = world.movableProps[0];
    EXPECT_EQ(door.instance, &level.at(4));
    EXPECT_FALSE(door.slides);
    ASSERT_EQ(door.meshes.size(), 1u);
    EXPECT_TRUE(door.meshes[0]->dynamicShadow);
    EXPECT_EQ(door.boundsMin, Math::Vector3(0, 0, 0)); // model space
    EXPECT_EQ(door.boundsMax, Math::Vector3(1, 2, 0));
    EXPECT_EQ(world.movableProps[1].instance, &level.at(5));
    EXPECT_TRUE(world.movableProps[1].slides);
    EXPECT_EQ(world.movableProps[2].instance, &level.at(8));
    EXPECT_TRUE(world.movableProps[2].meshes.empty());
    EXPECT_EQ(world.movableProps[2].boundsMin.x, 1e30f);

    EXPECT_EQ(world.propMeshes.size(), 10u);
    // Each prop mesh and each of the two lights gets an entity id.
    EXPECT_EQ(world.entityIds.size(), 10u + 2u); // the meshes and two lights

    // What was found for each prop's model name is kept for later lookups in the same file.
    EXPECT_EQ(world.propModelPath, level.dir.str() + "pak/modelspc.dff");
    // One entry per distinct model name, found or not. A missing model is stored as -1, so later
    // lookups skip the file.
    EXPECT_EQ(world.propClumps.size(), 6u); // crate, lamp, door, gate(sd), nosuch, hollow
    EXPECT_EQ(world.propClumps.at("nosuch"), -1);
    EXPECT_GE(world.propClumps.at("crate"), 0);
    EXPECT_NE(world.propClumps.at("crate"), world.propClumps.at("lamp"));
}

TEST(PlacedProps, LampLightSitsBelowTheTopOfItsModel) {
    PlacedLevel level(testInstances());
    const auto lights = lightsOf(level.scene);
    ASSERT_EQ(lights.size(), 2u);
    // The second light is the one made from lamp02's model; it sits 0.35 below the model top at
    // 2.5 and points down. The colour comes from words 3 to 5 read as floats, and the intensity
    // defaults to 65.
    const Renderer::Light& lamp = *lights[1];
    EXPECT_EQ(lamp.lightType, Renderer::Light::kSpot);
    EXPECT_FLOAT_EQ(lamp.position.y, 2.5f - 0.35f);
    EXPECT_EQ(lamp.direction, Math::Vector3(0, -1, 0));
    EXPECT_FLOAT_EQ(lamp.innerAngle, 0.61f);
    EXPECT_FLOAT_EQ(lamp.outerAngle, 1.13f);
    EXPECT_EQ(lamp.range, 18.0f);
    EXPECT_EQ(lamp.intensity, 65.0f);
    EXPECT_TRUE(lamp.castsShadow);
    EXPECT_EQ(lamp.mask, 0);
    EXPECT_EQ(lamp.colour, (std::array<float, 4>{1.0f, 0.9f, 0.7f, 1.0f}));
    EXPECT_EQ(lamp.extra, 1.0f);

    // A lamp with fifteen words takes word 14 as its intensity; a lamp lower than its own placement
    // keeps its light 0.35 below the placement.
    std::vector<int32_t> words(15, 0);
    words[14] = 30;
    // Stored (0, 0, 7) is placed at y 7, and the half turn about X puts the model below that
    // point. So the light sits at 7 - 0.35 rather than below the model top, and its zero colour
    // words give black.
    auto lowered = instance("lamp", "lamp03", "Light_Inst", {0, 0, 7}, {1, 0, 0, 0}, words);
    PlacedLevel bright({lowered});
    const auto brightLights = lightsOf(bright.scene);
    ASSERT_EQ(brightLights.size(), 1u);
    EXPECT_EQ(brightLights[0]->intensity, 30.0f);
    EXPECT_EQ(brightLights[0]->colour, (std::array<float, 4>{0, 0, 0, 1}));
    EXPECT_FLOAT_EQ(brightLights[0]->position.y, 7.0f - 0.35f);
}

TEST(PlacedProps, ShadowCastersByModelName) {
    PlacedLevel level(testInstances());
    CaptureStderr();
    // The names match regardless of case and with or without ".dff". The two crates and the door
    // give three meshes; the lamp is not named and stays without dynamic shadows.
    level.world.reportShadowCasters({"CRATE.dff", "door", "nosuch"});
    EXPECT_EQ(GetCapturedStderr(), "level: shadow-casting prop meshes=3 painted shadow meshes=0\n");
    EXPECT_TRUE(level.world.atomicsOfInstance(level.at(1))[0]->dynamicShadow);
    EXPECT_FALSE(level.world.atomicsOfInstance(level.at(3))[0]->dynamicShadow);
}

// Without the model file, nothing enters the scene, not even lamp01's parameter light.
TEST(PlacedProps, NoModelFileNoPropsAndNoLights) {
    TestSupport::TempDir dir;
    Game::LevelWorld world;
    world.scale = 1;
    world.instances = testInstances();
    Renderer::Scene scene;
    CaptureStderr();
    world.placeProps(scene, dir.str());
    EXPECT_EQ(GetCapturedStderr(),
              "level: props skipped: failed to open dff " + dir.str() + "pak/modelspc.dff\n");
    EXPECT_TRUE(scene.entities.empty());
    EXPECT_TRUE(world.lights.empty());
}

// Word 0 picks the light: 1 or 2 make a spot, 3 a point, and any other value nothing. At least
// seven words are needed, plus a nonzero low byte of word 6 (mask bit 0) or a nonzero word 7 (mask
// bit 1). For spots, word 1 is the cone in degrees, clamped to 0.01 to 1.55 radians, with the
// inner cone at 0.95 (type 1) or 0.5 (type 2) of it. Word 2 is the range, at least 0.01. Points
// use fixed cones of 1 and 0.6.
TEST(PlacedProps, ParameterLights) {
    struct Case {
        const char* what;
        std::vector<int32_t> words;
        bool made;
        uint8_t type = 0;
        float outer = 0, inner = 0, range = 0;
        uint8_t mask = 0;
    } cases[] = {
        {"spot", spotWords(), true, 1, 60 * kDegree, 0.95f * 60 * kDegree, 12, 1},
        {"wide spot", {2, 80, 5, 0, 0, 0, 1}, true, 1, 80 * kDegree, 0.5f * 80 * kDegree, 5, 1},
        {"no cone", {1, 0, 5, 0, 0, 0, 1}, true, 1, 0.01f, 0.95f * 0.01f, 5, 1},
        {"cone clamped", {1, 120, 5, 0, 0, 0, 1}, true, 1, 1.55f, 0.95f * 1.55f, 5, 1},
        {"point", {3, 45, 0, 0, 0, 0, 0, 7}, true, 0, 1.0f, 0.6f, 0.01f, 2},
        {"both flags", {3, 0, -4, 0, 0, 0, 2, 1}, true, 0, 1.0f, 0.6f, 0.01f, 3},
        {"six words", {1, 60, 12, 0, 0, 0}, false},
        {"flag byte clear", {1, 60, 12, 0, 0, 0, 256}, false},
        {"seventh word only", {1, 60, 12, 0, 0, 0, 0, 0}, false},
        {"type 0", {0, 60, 12, 0, 0, 0, 1}, false},
        {"type 4", {4, 60, 12, 0, 0, 0, 1}, false},
        {"negative type", {-1, 60, 12, 0, 0, 0, 1}, false},
        {"no words", {}, false},
    };
    for (const Case& c : cases) {
        Game::LevelWorld world;
        world.scale = 1;
        world.centre = {1, 0, 0};
        // Stored (3, -4, 2) swaps to (3, 2, 4), and subtracting the centre (1, 0, 0) gives (2, 2,
        // 4).
        auto lamp = instance("lamp", "lamp01", "Light_Inst", {3, -4, 2}, {0, 0, 0, 1}, c.words);
        lamp.id = 5;
        Renderer::Scene scene;
        CaptureStderr();
        EXPECT_EQ(world.addInstanceLight(scene, lamp), c.made) << c.what;
        const std::string log = GetCapturedStderr();
        const auto lights = lightsOf(scene);
        ASSERT_EQ(lights.size(), c.made ? 1u : 0u) << c.what;
        if (!c.made) {
            EXPECT_EQ(world.findLight(5), nullptr) << c.what;
            continue;
        }
        const Renderer::Light& light = *lights[0];
        EXPECT_EQ(light.lightType, c.type) << c.what;
        EXPECT_FLOAT_EQ(light.outerAngle, c.outer) << c.what;
        EXPECT_FLOAT_EQ(light.innerAngle, c.inner) << c.what;
        EXPECT_FLOAT_EQ(light.range, c.range) << c.what;
        EXPECT_EQ(light.mask, c.mask) << c.what;
        EXPECT_EQ(light.position, Math::Vector3(2, 2, 4)) << c.what;
        // Spots aim up along the identity rotation, while points keep a downward direction.
        EXPECT_EQ(light.direction, c.type == 0 ? Math::Vector3(0, -1, 0) : Math::Vector3(0, 1, 0)) << c.what;
        EXPECT_EQ(light.intensity, 1.0f) << c.what;
        EXPECT_FALSE(light.castsShadow) << c.what;
        const auto* record = world.findLight(5);
        ASSERT_NE(record, nullptr) << c.what;
        EXPECT_EQ(record->light, &light);
        EXPECT_EQ(record->basePosition, light.position);
        EXPECT_EQ(world.entityIds, std::vector<int32_t>{int32_t(light.id)});
        // The log prints word 0 as the type and the mask as the flags.
        EXPECT_EQ(log, "level: light lamp01 type " + std::to_string(c.words[0]) + " flags " +
                           std::to_string(c.mask) + " at (2, 2, 4)\n")
            << c.what;
    }
    // The spot's colour words are floats.
    Game::LevelWorld world;
    Renderer::Scene scene;
    CaptureStderr();
    // spotWords' colour words read back as the floats 1, 0.8 and 0.5.
    world.addInstanceLight(scene, instance("lamp", "l", "Light_Inst", {}, {0, 0, 0, 1}, spotWords()));
    GetCapturedStderr();
    EXPECT_EQ(lightsOf(scene)[0]->colour, (std::array<float, 4>{1.0f, 0.8f, 0.5f, 1.0f}));
}
