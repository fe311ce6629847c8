#pragma once

#include "Game/World/triangle_grid.h"
#include "Math/matrix4.h"
#include "Math/vector3.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Renderer {
class Mesh;
class Scene;
} // namespace Renderer

namespace Game {

class LevelWorld;
class MovingObstacles;
class PhysicsWorld;
struct PhysicsBody;

// Everything the level's collision queries test: the world's and the static props' triangles in one
// grid with surface data for the world's own triangles, the props' spheres, movable props as dynamic
// objects with grids of their own, and the measurements of the player's body. Keys of the maps are
// placed-instance ids.
class CollisionWorld {
public:
    struct PropSphere {
        Math::Vector3 centre;
        float radius = 0.0f;
        int32_t owner = -1; // the placed-instance id of its prop
    };
    struct PropRange {
        uint32_t firstTriangle = 0;
        uint32_t triangleCount = 0;
        uint64_t firstSphere = 0;
        uint64_t sphereCount = 0;
    };
    struct HiddenProp {
        PropRange range;
        std::vector<PropSphere> spheres;
    };
    // Without a matrix a world point p lies at p - offset in the object's grid; with one, `inverse`
    // takes world points into the grid's frame and `matrix` back out.
    struct DynamicObject {
        TriangleGrid grid;
        Math::Vector3 offset;
        bool hasMatrix = false;
        Math::Matrix4 matrix;
        Math::Matrix4 inverse;
    };
    struct RayHit {
        float t = 0.0f;
        Math::Vector3 normal;
        uint8_t surface = 0; // material class of a world triangle; 0 for anything else
        bool hit = false;
    };
    // Props a ray passes through, by id: their movable objects, and the triangles and spheres they
    // have in the static grid. An empty function passes through nothing.
    struct RayFilter {
        std::function<bool(int32_t id)> skipMovable;
        std::function<bool(int32_t id)> skipFixed;
    };
    struct FloorColour {
        Math::Vector3 colour; // red, green, blue
        bool found = false;
        static constexpr float kNoFloorLight = 0.1f; // the light taken where no floor was found
    };

    // Build and props.
    void build(const std::string& levelDir, const LevelWorld& levelWorld);
    Math::Vector3 playerSpawn(const LevelWorld& levelWorld);
    void hideProp(int32_t id);
    void restoreProp(int32_t id);
    // Moves a static prop's triangles and spheres, shown or hidden, to `offset` from where they were
    // placed; each move replaces the one before.
    void moveProp(int32_t id, const Math::Vector3& offset);
    bool makeDynamic(int32_t id);
    void setObjectOffset(int32_t id, const Math::Vector3& offset);
    void moveObject(int32_t id, const Math::Matrix4& matrix);
    std::vector<TriangleGrid::Triangle> propTriangles(int32_t id) const;

    // Queries.
    bool lineOfSight(const Math::Vector3& from, const Math::Vector3& to) const;
    std::optional<float> raycast(const Math::Vector3& from, const Math::Vector3& to) const;
    RayHit raycastDetailed(const Math::Vector3& from, const Math::Vector3& to) const;
    RayHit raycastDetailed(const Math::Vector3& from, const Math::Vector3& to, const RayFilter& filter) const;
    Math::Vector3 clampSegment(const Math::Vector3& from, const Math::Vector3& to, float margin) const;
    float visibilityAlong(const Math::Vector3& from, const Math::Vector3& to) const;
    std::optional<float> hitsAlong(const Math::Vector3& from, const Math::Vector3& to) const;
    bool segmentClear(const Math::Vector3& from, const Math::Vector3& to) const;
    FloorColour floorBelow(const Math::Vector3& position) const;
    uint8_t footstepSurfaceBelow(const Math::Vector3& position) const;
    // The player's sphere pushed out of the world, props, movable objects and doors, then stood on
    // a floor or step within reach of its feet; true when it rests on something.
    bool moveSphere(Math::Vector3& centre, Math::Vector3& velocity) const;
    // The first half of moveSphere: the sphere pushed out only; true when it touched something it can
    // stand on.
    bool pushSphereOut(Math::Vector3& centre, Math::Vector3& velocity) const;
    // The radius of the player's sphere, which moveSphere pushes out.
    float playerSphereRadius() const { return bodyRadius; }
    bool moveBody(PhysicsBody& body) const;
    // The body's move from `from` to its position, taken in steps no longer than half its radius and
    // pushed out after each, so that a long frame cannot carry it through a wall or a floor; the
    // result is the last step's grounded flag.
    bool sweepBody(PhysicsBody& body, const Math::Vector3& from) const;
    Renderer::Mesh* setDebugMeshVisible(bool visible);

    // Builds the world, drops the player's body at the spawn and lets it settle, then adds the
    // debug box at its rest position to the scene.
    void settlePlayer(const std::string& levelDir, const LevelWorld& levelWorld, PhysicsWorld& physicsWorld,
                      Renderer::Scene& scene);

    TriangleGrid grid;                               // world triangles, then static prop triangles
    std::vector<uint8_t> footstepSurfaces;           // per world triangle
    std::vector<uint8_t> materialClasses;            // per world triangle
    std::vector<std::array<float, 12>> floorColours; // per world triangle: RGBA of a, b, c
    std::vector<PropSphere> propSpheres;
    std::unordered_map<int32_t, PropRange> activeProps;
    std::unordered_map<int32_t, HiddenProp> hiddenProps;
    std::unordered_map<int32_t, Math::Vector3> propOffsets; // of the static props moveProp moved
    std::map<int32_t, DynamicObject> dynamicObjects;        // visited in ascending id
    // The static props' triangle ranges in the grid's source order, for mapping a hit to its prop.
    struct FixedRange {
        uint32_t firstTriangle = 0;
        uint32_t triangleCount = 0;
        int32_t id = 0;
    };
    std::vector<FixedRange> fixedRanges; // ascending firstTriangle
    float bodyRadius = 0.5f;
    const MovingObstacles* doors = nullptr;
    float bodyCentreHeight = 1.15f;
    float legHeight = 0.7f;
    float spawnYaw = 0.0f;
    PhysicsBody* playerBody = nullptr;   // owned by the session's physics world
    Renderer::Mesh* debugMesh = nullptr; // owned by the session's scene

private:
    // The second half of moveSphere: the feet stood on the floor within reach.
    bool snapToFloor(Math::Vector3& centre, Math::Vector3& velocity) const;
    // A hit's material class, when its source is a world triangle.
    std::optional<uint8_t> classOf(uint32_t source) const;
    // The placed-instance id of a static prop's triangle, or nothing for the world's own.
    std::optional<int32_t> fixedPropOf(uint32_t source) const;
    // Walks the static grid's hits from `from` to `to`; `visit` gets each hit's distance and class and
    // returns false to stop.
    template <typename Visit>
    void walkHits(const Math::Vector3& from, const Math::Vector3& to, float length, Visit visit) const;
};

} // namespace Game
