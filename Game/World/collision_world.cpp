/*
 * Builds the level's collision data and lets scripts take props in and out of it afterwards. build
 * copies the level world's triangles and surface tables, then adds the props listed in
 * collisions.col: the triangles of static props go after the world's in one shared grid, and
 * movable "_(M)" props get grids of their own in dynamicObjects. Each static prop's triangle and
 * sphere range is kept in activeProps and fixedRanges. hideProp, restoreProp and moveProp later
 * add or remove those source ranges from the grid's cells without rebuilding it, keeping
 * propSpheres compact. playerSpawn reads the grid and the body height that build fills in, so it
 * comes after build.
 */
#include "Game/World/collision_world.h"

#include "Assets/collision_file.h"
#include "Game/World/level_world.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iostream>
#include <numbers>

namespace Game {

namespace {

// Passed to every TriangleGrid::build call here, both for the shared grid and for each dynamic
// object's grid.
constexpr float kMinCellSize = 4.0f;

// Bytes go through unsigned char so that tolower never receives a negative char. An empty part is
// found in any non-empty text but not in an empty one.
bool containsNoCase(const std::string& text, const std::string& part) {
    const auto found = std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
    return found != text.end();
}

// A case-sensitive linear scan, so the first of any entries sharing a name wins. The pointer is
// into file.entries and stays usable only while the file lives.
const Assets::CollisionEntry* entryNamed(const Assets::CollisionFile& file, const std::string& name) {
    for (const Assets::CollisionEntry& entry : file.entries)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

// The entry of a placement: by model name, by instance name, then by the instance name without one,
// two or three trailing digits (Barrel12 tries Barrel1, then Barrel).
const Assets::CollisionEntry* entryOf(const Assets::CollisionFile& file, const Assets::InstRecord& instance) {
    if (const auto* entry = entryNamed(file, instance.typeName))
        return entry;
    const std::string& name = instance.name;
    if (const auto* entry = entryNamed(file, name))
        return entry;
    // k < name.size() always leaves at least one character, so "12" tries only "1". The first
    // non-digit from the end stops the loop, so "Box3a" tries nothing after its full name.
    for (size_t k = 1; k <= 3 && k < name.size(); ++k) {
        if (!std::isdigit(static_cast<unsigned char>(name[name.size() - k])))
            break;
        if (const auto* entry = entryNamed(file, name.substr(0, name.size() - k)))
            return entry;
    }
    return nullptr;
}

} // namespace

void CollisionWorld::build(const std::string& levelDir, const LevelWorld& levelWorld) {
    // The world's triangles come first, so source indices below worldCount line up with the
    // per-triangle surface tables copied below.
    std::vector<TriangleGrid::Triangle> list = levelWorld.collisionTriangles;
    const size_t worldCount = list.size();
    footstepSurfaces = levelWorld.footstepSurfaces;
    materialClasses = levelWorld.materialClasses;
    floorColours = levelWorld.floorColours;

    const float s = levelWorld.scale;
    const auto file = Assets::parseCol(levelDir + "collisions.col");
    // A missing or unreadable file is only reported; the grid then holds the world alone and the
    // body keeps its default measurements.
    if (!file)
        std::cerr << "collision: no prop field (" << file.error().message << ")\n";

    int matched = 0;
    if (file) {
        for (const Assets::InstRecord& instance : levelWorld.instances) {
            // Doors collide through the doors; the player's placement only marks the start, its
            // collision entry gives the body's measurements below.
            if (instance.className == "Door_Inst" || instance.className == "Player_Inst" ||
                containsNoCase(instance.typeName, "(SD)"))
                continue;
            const Assets::CollisionEntry* entry = entryOf(file.value(), instance);
            // Entries with neither spheres nor faces get no range and are not counted in matched.
            if (!entry || (entry->spheres.empty() && entry->faces.empty()))
                continue;
            const Math::Vector3 p = levelWorld.placedPosition(instance);
            const auto& q = instance.rotation;
            const Math::Matrix4 rotation = instanceRotation(q[0], q[1], q[2], q[3]);
            // Scales the entry's local point by the level scale, then turns it by the placement's
            // rotation, then moves it to the placed position.
            const auto place = [&](const std::array<float, 3>& v) {
                return rotation.transformDirection(Math::Vector3{v[0], v[1], v[2]} * s) + p;
            };

            const size_t spheresBefore = propSpheres.size();
            PropRange& range = activeProps[instance.id];
            // firstTriangle is the list's current length, so the prop's triangles are the sources
            // appended next.
            range.firstTriangle = static_cast<uint32_t>(list.size());
            range.firstSphere = spheresBefore;
            range.sphereCount = entry->spheres.size();
            for (const Assets::CollisionSphere& sphere : entry->spheres)
                propSpheres.push_back({place(sphere.centre), s * sphere.radius, instance.id});

            std::vector<TriangleGrid::Triangle> triangles;
            const int64_t vertexCount = static_cast<int64_t>(entry->vertices.size());
            for (const Assets::CollisionFace& face : entry->faces) {
                // A face whose index falls outside the entry's vertices loses only that triangle.
                const auto valid = [vertexCount](int32_t i) { return i >= 0 && i < vertexCount; };
                if (valid(face.a) && valid(face.b) && valid(face.c))
                    triangles.push_back({place(entry->vertices[size_t(face.a)]),
                                         place(entry->vertices[size_t(face.b)]),
                                         place(entry->vertices[size_t(face.c)])});
            }

            if (containsNoCase(instance.typeName, "_(M)")) {
                // Movable props keep no spheres; scripted movers displace them by an offset.
                propSpheres.resize(spheresBefore);
                activeProps.erase(instance.id);
                // The grid is built from triangles already placed in world coordinates, and
                // hasMatrix stays false.
                dynamicObjects[instance.id].grid.build(triangles, kMinCellSize);
            } else {
                list.insert(list.end(), triangles.begin(), triangles.end());
                // triangleCount counts only the faces that survived the index check. Because the
                // list only grows, fixedRanges stays in ascending firstTriangle.
                range.triangleCount = static_cast<uint32_t>(list.size() - range.firstTriangle);
                fixedRanges.push_back({range.firstTriangle, range.triangleCount, instance.id});
            }
            ++matched;
        }
    }
    // Built once. Hiding and moving edit cells by source index, so the source order set here must
    // not change later.
    grid.build(list, kMinCellSize);

    if (file) {
        // The lowest player sphere by centre height gives the body. For example, with a scale of 2
        // and a lowest sphere of radius 0.4 at height 0.6, bodyRadius becomes 0.8 and
        // bodyCentreHeight 1.2. Radii of 0.1 or less keep the defaults.
        if (const Assets::CollisionEntry* player = entryNamed(file.value(), "player")) {
            const Assets::CollisionSphere* lowest = nullptr;
            for (const Assets::CollisionSphere& sphere : player->spheres)
                if (!lowest || sphere.centre[1] < lowest->centre[1])
                    lowest = &sphere;
            if (lowest && lowest->radius > 0.1f) {
                bodyRadius = s * lowest->radius;
                bodyCentreHeight = s * lowest->centre[1];
            }
            if (!player->lines.empty())
                legHeight = s * std::max(player->lines.back().start[1], player->lines.back().end[1]);
        }
    }

    // The prop triangle count leaves out movable props, which are not in the list.
    std::cerr << "collision: world triangles=" << worldCount << " prop triangles=" << list.size() - worldCount
              << " prop spheres=" << propSpheres.size() << " matchedPlacements=" << matched
              << " player body r=" << bodyRadius << " at " << bodyCentreHeight << " leg=" << legHeight
              << "\n";
}

Math::Vector3 CollisionWorld::playerSpawn(const LevelWorld& levelWorld) {
    const Assets::InstRecord* player = nullptr;
    for (const Assets::InstRecord& instance : levelWorld.instances)
        if (instance.className == "Player_Inst") {
            player = &instance;
            break;
        }
    Math::Vector3 spawn;
    if (player) {
        const Math::Vector3 p = levelWorld.placedPosition(*player);
        // With the identity rotation (0, 0, 0, 1), atan2 gives 0 and the yaw is pi.
        spawnYaw = std::numbers::pi_v<float> - 2.0f * std::atan2(player->rotation[2], player->rotation[3]);
        // Found, the centre goes bodyCentreHeight plus 0.05 above the floor; otherwise it goes 0.5
        // above the placement itself.
        const TriangleGrid::FloorHit floor = grid.heightAt(p.x, p.z, p.y + 1.0f);
        spawn = floor.found ? Math::Vector3{p.x, floor.y + bodyCentreHeight + 0.05f, p.z}
                            : Math::Vector3{p.x, p.y + bodyCentreHeight + 0.5f, p.z};
    } else {
        // Without a Player_Inst the floor is searched at x = z = 0 with no practical height limit,
        // falling back to height 12. spawnYaw then keeps its previous value.
        const TriangleGrid::FloorHit floor = grid.heightAt(0.0f, 0.0f, 1e30f);
        spawn = floor.found ? Math::Vector3{0.0f, floor.y + bodyCentreHeight + 0.05f, 0.0f}
                            : Math::Vector3{0.0f, 12.0f, 0.0f};
    }
    std::cerr << "collision: spawn " << (player ? "Player_Inst" : "world centre") << " at (" << spawn.x
              << ", " << spawn.y << ", " << spawn.z << ") heading " << spawnYaw << " rad\n";
    return spawn;
}

void CollisionWorld::hideProp(int32_t id) {
    const auto found = activeProps.find(id);
    if (found == activeProps.end())
        return;
    const PropRange range = found->second;
    activeProps.erase(found);
    // Only the cells lose the triangles; the sources stay, so every other range's indices remain
    // valid.
    grid.removeSourcesFromCells(range.firstTriangle, range.triangleCount);

    HiddenProp& hidden = hiddenProps[id];
    hidden.range = range;
    const auto first = propSpheres.begin() + static_cast<std::ptrdiff_t>(range.firstSphere);
    const auto last = first + static_cast<std::ptrdiff_t>(range.sphereCount);
    hidden.spheres.assign(first, last);
    propSpheres.erase(first, last);
    // Erasing shifts later spheres down. For example, if A holds spheres 0 to 1 and B holds 2 to
    // 4, hiding A moves B's firstSphere from 2 to 0.
    for (auto& [otherId, other] : activeProps)
        if (other.firstSphere > range.firstSphere)
            other.firstSphere -= range.sphereCount;
}

void CollisionWorld::restoreProp(int32_t id) {
    const auto found = hiddenProps.find(id);
    if (found == hiddenProps.end())
        return;
    const HiddenProp& hidden = found->second;
    grid.addSourcesToCells(hidden.range.firstTriangle, hidden.range.triangleCount);
    PropRange range = hidden.range;
    range.firstSphere = propSpheres.size();
    // Restored spheres go at the end, so they no longer sit in build order, while the triangles
    // return to their original source range.
    propSpheres.insert(propSpheres.end(), hidden.spheres.begin(), hidden.spheres.end());
    activeProps[id] = range;
    hiddenProps.erase(found);
}

void CollisionWorld::moveProp(int32_t id, const Math::Vector3& offset) {
    const auto active = activeProps.find(id);
    const auto hidden = hiddenProps.find(id);
    if (active == activeProps.end() && hidden == hiddenProps.end())
        return;
    Math::Vector3& placed = propOffsets[id];
    // propOffsets holds the total offset, so each call moves by the difference: after a move to
    // (1,0,0), a move to (3,0,0) shifts by (2,0,0).
    const Math::Vector3 shift = offset - placed;
    placed = offset;
    if (active != activeProps.end()) {
        const PropRange& range = active->second;
        // Removed before the shift and added after it, because cells are chosen from the
        // triangles' positions.
        grid.removeSourcesFromCells(range.firstTriangle, range.triangleCount);
        grid.shiftSources(range.firstTriangle, range.triangleCount, shift);
        grid.addSourcesToCells(range.firstTriangle, range.triangleCount);
        for (uint64_t k = 0; k < range.sphereCount; ++k)
            propSpheres[range.firstSphere + k].centre += shift;
        return;
    }
    // A hidden prop's triangles are shifted but not added to any cell; restoreProp adds them back
    // at their new place.
    grid.shiftSources(hidden->second.range.firstTriangle, hidden->second.range.triangleCount, shift);
    for (PropSphere& sphere : hidden->second.spheres)
        sphere.centre += shift;
}

bool CollisionWorld::makeDynamic(int32_t id) {
    const auto found = activeProps.find(id);
    if (found == activeProps.end())
        return false;
    // Read before hideProp takes the triangles out of the cells.
    const std::vector<TriangleGrid::Triangle> triangles =
        grid.trianglesOfSources(found->second.firstTriangle, found->second.triangleCount);
    hideProp(id);
    // Dropping the hidden entry means restoreProp can never bring the prop back into the shared
    // grid. Its spheres are discarded. The prop is removed even when the result is false.
    hiddenProps.erase(id);
    if (triangles.empty())
        return false;
    DynamicObject& object = dynamicObjects[id];
    object.grid.build(triangles, kMinCellSize);
    // From here on the object's queries go through matrix and inverse rather than offset.
    object.hasMatrix = true;
    return true;
}

void CollisionWorld::setObjectOffset(int32_t id, const Math::Vector3& offset) {
    const auto found = dynamicObjects.find(id);
    if (found != dynamicObjects.end())
        found->second.offset = offset;
}

void CollisionWorld::moveObject(int32_t id, const Math::Matrix4& matrix) {
    const auto found = dynamicObjects.find(id);
    if (found == dynamicObjects.end())
        return;
    found->second.matrix = matrix;
    // The inverse is taken once per move, so each query can use it directly.
    found->second.inverse = Math::inverse(matrix);
}

// Hidden, movable and unknown ids give an empty list.
std::vector<TriangleGrid::Triangle> CollisionWorld::propTriangles(int32_t id) const {
    const auto found = activeProps.find(id);
    if (found == activeProps.end())
        return {};
    return grid.trianglesOfSources(found->second.firstTriangle, found->second.triangleCount);
}

} // namespace Game
