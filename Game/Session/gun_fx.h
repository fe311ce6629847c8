#pragma once

#include "Game/Session/seeded_generator.h"
#include "Math/matrix4.h"
#include "Math/vector3.h"
#include "Renderer/texture_store.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Renderer {
class Mesh;
class Light;
class Scene;
struct RgbaImage;
} // namespace Renderer

namespace Game {

class CollisionWorld;
class DffLibrary;
struct EntityType;
struct ShotTracer;

// The session's muzzle flashes, tracer streaks, flash lights and shell casings. Its meshes and
// lights live in the session's scene and are recycled, never removed: quads and shells are found by
// a linear scan, at most four lights exist and the shell pool stops growing at 32 records once a
// record of the asked model is busy.
class GunFx {
public:
    static constexpr size_t kMaxLights = 4;
    static constexpr size_t kShellPoolLimit = 32;
    static constexpr size_t kMaxShellSounds = 32;
    static constexpr float kFlashTime = 0.05f;
    static constexpr float kFlashIntensity = 15.0f;
    static constexpr float kStreakMaxLength = 2.5f;
    static constexpr float kStreakWidth = 0.02f;
    static constexpr float kFiredShellSpeed = 60.0f;
    static constexpr float kShellLifetime = 6.0f;
    static constexpr float kFiredShellLifetime = 8.0f;

    // One flash sprite (kind 0) or tracer streak (kind 1). Free when its age is not below its duration.
    struct Quad {
        Renderer::Mesh* mesh = nullptr;
        uint8_t kind = 0;
        Math::Vector3 start;
        Math::Vector3 end;
        float age = 0.0f;
        float duration = 0.0f;
        float size = 0.0f;
        bool free() const { return !(age < duration); }
    };
    struct FlashLight {
        Renderer::Light* light = nullptr;
        float timeLeft = 0.0f;
    };
    // One shell casing, or a fired shell model flying to where its shot ended.
    struct Shell {
        std::string modelName;
        std::vector<Renderer::Mesh*> meshes;
        bool inUse = false;
        float delay = 0.0f;
        bool pending = false;
        Math::Matrix4 spawnBasis;
        Math::Vector3 ejectOffset;
        Math::Vector3 position;
        Math::Vector3 velocity;
        Math::Vector3 spin;
        Math::Vector3 angles;
        Math::Vector3 localVelocity;
        float restOffset = 0.0f;
        float floorHeight = 0.0f;
        float armedFloor = 0.0f;
        float lifetime = 0.0f;
        bool atRest = false;
        bool flying = false;
        Math::Vector3 target;
        bool removeOnArrival = false;
        uint64_t sequence = 0;
        int32_t soundKind = 0;
        int32_t bounces = 0;
    };
    // A shell's contact with the world, for the session to sound.
    struct ShellSound {
        int32_t soundKind = 0;
        Math::Vector3 position;
        float volumeFactor = 1.0f;
    };

    explicit GunFx(uint32_t seed) : random(seed) {}

    // The effects dictionary, below the game root.
    static constexpr const char* kDictionaryPath = "levels/GLOBAL/SFX/sfx_pc.txd";

    // Keeps the pointers, takes the pictures of the effects dictionary (read by the caller from
    // kDictionaryPath below the game root) and looks up the streak and flash textures; prints one line
    // when either is missing.
    void load(Renderer::Scene* scene, Assets::TxdResult dictionary, DffLibrary* models,
              Renderer::TextureStore* levelTextures);
    // One shot event of a weapon held at `weapon` (the weapon bone's world matrix).
    void fire(const EntityType& type, const Math::Matrix4& weapon, const std::vector<ShotTracer>& shots,
              float floorHeight, bool flashWanted);
    // The shells a reload ejects.
    void reload(const EntityType& type, const Math::Matrix4& weapon, float floorHeight);
    // Advances lights, quads and shells; queues the shells' bounce sounds.
    void update(float dt, const Math::Vector3& cameraPosition, const CollisionWorld* collision);
    // The muzzle: the weapon matrix applied to the type's flash position.
    static Math::Vector3 muzzlePoint(const EntityType& type, const Math::Matrix4& weapon);

    Quad* acquireQuad(uint8_t kind);
    Shell* acquireShell(const std::string& modelName);
    void placeShell(Shell& shell);
    void ejectShells(const EntityType& type, const Math::Matrix4& weapon, float delay, float floorHeight);
    // A float in [0, 1) from the generator.
    float draw();

    Renderer::Scene* scene = nullptr;
    DffLibrary* models = nullptr;
    Renderer::TextureStore* levelTextures = nullptr;
    Renderer::TextureStore textures; // the effects dictionary
    const Renderer::RgbaImage* streakTexture = nullptr;
    const Renderer::RgbaImage* flashTexture = nullptr;
    std::vector<Quad> quads;
    std::vector<FlashLight> lights;
    std::vector<Shell> shells;
    std::vector<ShellSound> shellSounds;
    uint64_t shellCounter = 0;
    SeededGenerator random;
};

} // namespace Game
