#pragma once

#include "Assets/record_text.h"
#include "Math/vector3.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace Renderer {
class Mesh;
class Scene;
class TextureStore;
} // namespace Renderer

namespace Game {

// The particle effects of one level: the effect table read from the effect file and the record
// file, the running instances with their ids, the live particles and the sprite meshes that draw
// them. Effects are started by name and addressed by id afterwards; id 0 means no effect.
class FxSystem {
public:
    // At most this many particles live at once; an emission is refused while the list is full.
    static constexpr size_t kMaxParticles = 512;
    static constexpr float kMinLife = 0.05f;
    // A direction shorter than this has none.
    static constexpr float kShortest = 0.00001f;

    struct Key {
        float time = 0.0f;
        float value = 0.0f;
        bool operator==(const Key&) const = default;
    };

    // A parameter over time: keys in the order given (not sorted).
    struct Track {
        std::vector<Key> keys;
        bool looped = false;

        static Track ramp(float a, float b);
        static Track constant(float x);
        float sample(float t) const;
    };

    using Tracks = std::map<std::string, Track, std::less<>>;

    struct Emitter {
        std::string name;
        std::string texture;
        bool additive = false;
        // Built from a record: positions, directions and forces are world axes already.
        bool recordBuilt = false;
        // Rows right, up, at, position, in the base game's axes (Z up).
        std::array<std::array<float, 3>, 4> matrix{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}}};
        Tracks tracks;
        int32_t burstCount = 0;
        int32_t aliveCap = 0;
        Math::Vector3 halfExtents;
        int32_t trailCount = 0;
        float trailStep = 0.0f;
        bool streak = false;

        const Track* track(std::string_view name) const;
        float sampleOr(std::string_view name, float t, float fallback) const;
    };

    struct Effect {
        std::string name; // as written
        float length = 1.0f;
        bool looping = false;
        float cullDistance = 50.0f;
        std::vector<Emitter> emitters;
    };

    struct Instance {
        int32_t id = 0;
        const Effect* effect = nullptr;
        std::vector<Emitter> emitters; // the instance's own copy: recolouring touches only it
        Math::Vector3 position;
        Math::Vector3 scriptDirection{1.0f, 0.0f, 0.0f};
        Math::Vector3 direction;
        float time = 0.0f;
        bool started = false;
        bool stopping = false;
        bool hasScriptDirection = false;
        std::vector<float> rateAccumulator;
        std::vector<int32_t> aliveCount;
        std::vector<bool> burstDone;
    };

    struct Particle {
        int32_t instanceId = 0;
        uint32_t emitterIndex = 0;
        Math::Vector3 position;
        Math::Vector3 velocity;
        float age = 0.0f;
        float life = 0.0f;
    };

    using Colour = std::array<float, 4>; // red, green, blue, alpha on 0..255

    // Effect table.
    // Parses a whole effect file into the table; true when the table holds more effects than before.
    bool loadProject(const std::string& text);
    // Adds one effect for each record with a "TRAIL", "STREAK" or "PARTICLE" line, replacing effects
    // of the same name.
    void buildEmitters(const std::vector<Assets::RecordFile::Record>& records);
    const Effect* findEffect(const std::string& name) const;

    // Instances.
    int32_t spawn(const Effect* effect, const Math::Vector3& position, const Math::Vector3& direction,
                  bool started);
    bool instance(int32_t id) const;
    Instance* find(int32_t id);
    const Instance* find(int32_t id) const;
    std::optional<std::string> effectNameOf(int32_t id) const;
    struct Position {
        Math::Vector3 position;
        bool found = false;
    };
    Position positionOf(int32_t id) const;
    void start(int32_t id);
    void stop(int32_t id);
    void setPosition(int32_t id, const Math::Vector3& position);
    void setDirection(int32_t id, const Math::Vector3& direction);
    void setScriptDirection(int32_t id, const Math::Vector3& direction);
    void setColour(int32_t id, const std::optional<Colour>& startColour,
                   const std::optional<Colour>& endColour);

    // Simulation.
    void update(float dt, std::mt19937& random);
    void emit(Instance& instance, size_t emitterIndex, std::mt19937& random);
    static Math::Vector3 randomInCone(const Math::Vector3& axis, float halfAngleDegrees,
                                      std::mt19937& random);
    static Math::Vector3 emitterToWorld(const Instance& instance, const Emitter& emitter,
                                        const Math::Vector3& local, bool withTranslation);
    static Math::Vector3 emitterOffset(const Instance& instance, const Emitter& emitter,
                                       const Math::Vector3& local, bool withTranslation);
    // One draw in [0, 1): an output times 2^-32, drawn again while the product is not below 1.
    static float draw(std::mt19937& random);

    // Places one sprite per visible particle, growing the pool in the scene as needed.
    void buildSprites(Renderer::Scene& scene, const Renderer::TextureStore& textures,
                      const Math::Vector3& cameraPosition, const Math::Vector3& cameraRight,
                      const Math::Vector3& cameraUp);

    // Helpers of the two effect sources.
    static std::string trim(std::string_view text);
    static float recordFloat(const Assets::RecordFile::Record& record, const std::string& key,
                             float fallback);
    static float recordFloatAt(const Assets::RecordFile::Record& record, const std::string& key,
                               unsigned field, float fallback);

    std::map<std::string, Effect> effects; // by lower-cased name
    std::vector<Instance> instances;       // in start order
    std::vector<Particle> particles;       // at most kMaxParticles
    std::vector<Renderer::Mesh*> sprites;  // owned by the scene
    int32_t nextId = 1;

private:
    void emitByRate(Instance& instance, size_t emitterIndex, float dt, std::mt19937& random);
};

} // namespace Game
