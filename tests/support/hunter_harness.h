#pragma once

#include "Game/AI/ai_director.h"
#include "Game/AI/boundary_node.h"
#include "Game/AI/collision_queries.h"
#include "Game/AI/hunter.h"
#include "Game/AI/hunter_world.h"
#include "Game/AI/node_graph.h"
#include "Game/Characters/hunter_body.h"
#include "Game/Tables/type_data.h"

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace TestSupport {

// A flat floor at y 0 with axis-aligned wall boxes that block sight and push body spheres out. The
// ledge variant drops the floor to -ledgeDrop beyond x = 12. Bodies snap to a floor from up to the leg
// height above their feet down to 0.3 m below them.
class BoxWorld : public Game::CollisionQueries {
public:
    struct Box {
        Math::Vector3 min;
        Math::Vector3 max;
    };

    std::vector<Box> walls;
    float ledgeDrop = 0.0f; // 0: no ledge
    float bodyRadius = 0.5f;
    float centreHeight = 1.15f;
    float legHeight = 0.7f;
    mutable long lineOfSightCalls = 0;

    float floorAt(float x) const { return ledgeDrop > 0.0f && x > 12.0f ? -ledgeDrop : 0.0f; }

    bool lineOfSight(const Math::Vector3& from, const Math::Vector3& to) const override;
    std::optional<Hit> raycast(const Math::Vector3& from, const Math::Vector3& to) const override;
    bool moveSphere(Math::Vector3& centre, Math::Vector3& velocity) const override;
};

// A body with a fixed clip list that logs every call it gets, one line each.
class FakeBody : public Game::HunterBody {
public:
    struct Clip {
        float duration = 1.0f;
        float rootSpeed = 0.0f;
    };

    std::map<std::string, Clip> clips;
    std::vector<std::string> calls;
    std::string current;
    float clipTime = 0.0f; // seconds into `current`, as the test sets it
    float rate = 1.0f;
    Math::Vector3 placedFeet;
    float placedHeading = 0.0f;
    std::optional<Math::Matrix4> worldMatrix;

    // Stand_Idle, Stand_Aware (2 s), the idle and aware walks of size M (1 s at 1.3 and 1.5 m/s),
    // Run_Fwd (0.8 s at 5 m/s) and Fall_Flail_Upright (1 s).
    static std::map<std::string, Clip> locomotionClips();
    // The reaction, damage, lying, death and fall clips: launch 0.5 s, land 0.7, get-up 1.2, stun 1.5,
    // the others 1.
    static std::map<std::string, Clip> reactionClips();

    // The body investigation clips (3 s each) and Sneak_Stand.
    static std::map<std::string, Clip> searchClips();

    void crossfadeTo(const std::string& clip, float blendSeconds, bool loop, float rate, bool flag) override;
    float clipDuration(const std::string& clip) const override;
    float clipRootSpeed(const std::string& clip) const override;
    const std::string& currentClipName() const override { return current; }
    float currentClipTime() const override { return clipTime; }
    bool playLayerAnimation(const std::string& clip, bool loop) override;
    void stopLayerAnimation() override;
    void setTransform(const Math::Vector3& feet, float heading) override;
    void update(float dt) override;
    void setPlaybackRate(float value) override { rate = value; }
    float playbackRate() const override { return rate; }
    void setWorldMatrix(const Math::Matrix4& matrix) override;
};

// The 3 x 3 graph fixture (node n = 3r + c at (5c, 0, -5r), node 9 alone at (20, 0, 0)), a box world,
// default type data, an empty director, the runtime's generator seed and recording callbacks.
struct HunterHarness {
    static constexpr float kDt = 1.0f / 30.0f;

    Game::NodeGraph graph;
    BoxWorld collision;
    Game::TypeData types;
    Game::AiDirector director;
    std::mt19937 rng{20822};
    std::vector<std::string> scriptEvents; // "<entity> <event>"
    std::vector<std::string> spoken;       // every name passed to the speak callback, in order
    Game::PlayerSnapshot player;           // copied into every world
    std::vector<Game::AiSoundEvent> aiSounds;
    float time = 0.0f;
    bool aiLog = false;
    std::vector<float> nodeLight; // per node; empty: the world offers none
    Game::NodeGraph::SearchTimes searchTimes;
    std::array<Game::MeleeCounters, Game::kMeleeProfileCount> meleeHabits{};

    HunterHarness();

    // The fixture's node light: nodes 2, 5 and 8 dark (0.02), the others lit (1.0).
    static std::vector<float> fixtureLight();

    static Math::Vector3 node(int n) { return {5.0f * float(n % 3), 0.0f, -5.0f * float(n / 3)}; }

    Game::HunterWorld world();
    // A hunter with a fake body (the locomotion clips plus `extraClips`); the body stays reachable
    // through `body(hunter)`.
    std::unique_ptr<Game::Hunter> makeHunter(const std::string& name, const Math::Vector3& feet,
                                             float heading,
                                             const std::map<std::string, FakeBody::Clip>& extraClips = {},
                                             char bodySize = 'M');
    // A hunter with every clip, voice "SFX_H1V1_" and an added director record, so it perceives the
    // player.
    std::unique_ptr<Game::Hunter> makeAwareHunter(const std::string& name, const Math::Vector3& feet,
                                                  float heading);
    static FakeBody& body(Game::Hunter& hunter) { return static_cast<FakeBody&>(*hunter.character); }

    // Melee: what the hunters did to the player and the other hunters they see, as the level runtime
    // offers them. The callbacks are set in every world; `crowd` lists the hunters of the level.
    struct MeleeHit {
        float time;
        float damage;
        Math::Vector3 source;
        bool hard;
        std::string weapon;
        int value;
    };
    struct SoundEvent {
        float time;
        int kind;
        unsigned short code;
        float value;
        Math::Vector3 position;
    };
    std::vector<MeleeHit> meleeHits;
    std::vector<SoundEvent> soundEvents;
    std::vector<Game::Hunter*> crowd;
    // The swing, block, stomp, celebration and sideways-walk clips.
    static std::map<std::string, FakeBody::Clip> meleeClips();
    void addMeleeCallbacks(Game::HunterWorld& view);

    // Goals and buddies: where named entities are ("player" is the player, the hunters of `crowd`
    // stand at their feet, the others at `entityPositions`) and the territory answer, as the level
    // runtime gives them. Set in every world.
    std::map<std::string, Math::Vector3> entityPositions;
    Game::BoundaryNodeCaches boundaryCaches;
    void addGoalCallbacks(Game::HunterWorld& view);
    // Idle_Action_Idle_01..05 (3 s), Walk_Bkw_Aware and Sneak_Walk_Fwd (1 s at 1 m/s) and Sneak_Stand.
    static std::map<std::string, FakeBody::Clip> goalClips();
    // Adds the hunter to the director and to the subpack of "leader1", defines the goal and gives it to
    // the subpack.
    void giveGoal(const std::string& hunter, const Game::AiGoalDefinition& goal,
                  const std::string& subpack = "sp1");
    // Holds the hunter's subpack to the named areas.
    void holdToAreas(const std::string& subpack, const std::vector<std::string>& areas);
};

// The harness step, for tests that step hunters one frame at a time.
inline constexpr float kDt = HunterHarness::kDt;

// The distance between two points seen from above (x and z only).
inline float horizontal(const Math::Vector3& a, const Math::Vector3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// Whether the body got a call that starts with `prefix`.
bool called(const FakeBody& body, const std::string& prefix);

} // namespace TestSupport
