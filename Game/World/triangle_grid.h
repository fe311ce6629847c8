#pragma once

#include "Game/World/level_world.h"
#include "Game/World/triangle_block.h"
#include "Math/vector3.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace Game {

// A uniform grid over the X/Z plane (Y up) that files world-space triangles by their X/Z bounds, for
// segment, sphere and floor queries. Each kept triangle remembers its index in the list it was built
// from (its source), so that callers can map hits back to data of their own. Among equal results the
// lower stored index wins.
class TriangleGrid {
public:
    using Triangle = CollisionTriangle;

    struct Hit {
        float t = 0.0f;       // fraction of the segment from its start
        uint32_t source = 0;  // the triangle's index in the build's input
        Math::Vector3 normal; // unit length, facing the segment's start
        bool hit = false;
    };

    struct FloorHit {
        float y = 0.0f;
        uint32_t source = 0;
        float u = 0.0f, v = 0.0f; // barycentric weights of b and c
        bool found = false;
    };

    // Replaces the whole content; degenerate and non-finite triangles are dropped.
    void build(const std::vector<Triangle>& input, float minCellSize);

    // Copies of the stored triangles whose source lies in [first, first + count).
    std::vector<Triangle> trianglesOfSources(uint32_t first, uint32_t count) const;
    // Takes those triangles out of every cell (they stay stored) and puts them back.
    void removeSourcesFromCells(uint32_t first, uint32_t count);
    void addSourcesToCells(uint32_t first, uint32_t count);
    // Moves those stored triangles by `shift`; the caller takes them out of the cells first and puts
    // them back after, when they are filed.
    void shiftSources(uint32_t first, uint32_t count, const Math::Vector3& shift);

    // The cell column and row of a coordinate, clamped to the grid.
    int32_t cellX(float x) const;
    int32_t cellZ(float z) const;
    // The sorted, unique stored indices of every cell under the rectangle.
    void candidates(float minX, float minZ, float maxX, float maxZ, std::vector<uint32_t>& out) const;

    Hit firstHit(const Math::Vector3& from, const Math::Vector3& to) const;
    // The same, passing through every triangle whose source `skip` names.
    using SourceFilter = std::function<bool(uint32_t source)>;
    Hit firstHit(const Math::Vector3& from, const Math::Vector3& to, const SourceFilter& skip) const;
    std::optional<float> hitDistance(const Math::Vector3& from, const Math::Vector3& to) const;
    // Whether the segment hits anything: firstHit's answer to "hit or not", found by walking the cells
    // from `from` towards `to` and stopping at the first triangle hit.
    bool anyHit(const Math::Vector3& from, const Math::Vector3& to) const;
    // Pushes the sphere out of the triangles it overlaps; true when a contact counted as ground.
    bool pushSphereOut(Math::Vector3& centre, float radius, Math::Vector3& velocity) const;
    // The highest floor under (x, z) that is not above maxY.
    FloorHit heightAt(float x, float z, float maxY) const;

    std::vector<Triangle> triangles;
    std::vector<uint32_t> sources;
    std::vector<std::vector<uint32_t>> cells; // cell (x, z) is element x + z * cellsX
    // The same triangles packed four at a time for segment tests, per cell, lowest first. Here a
    // triangle whose far side only touches a cell's border is not filed in the cell beyond: segments
    // are walked with a margin that covers the border.
    std::vector<std::vector<TriangleBlock>> segmentCells;
    float originX = 0.0f;
    float originZ = 0.0f;
    float cellSize = 4.0f;
    int32_t cellsX = 0;
    int32_t cellsZ = 0;

private:
    struct CellRect {
        int32_t x0, z0, x1, z1;
    };
    CellRect cellRectOf(const Triangle& triangle) const;
    // The cells a triangle is filed in for segment tests.
    CellRect segmentRectOf(const Triangle& triangle) const;
    int32_t cellBelow(double offset, int32_t count) const;
    // Takes the triangles with a source in the range out of their segment cells, or puts them back.
    void editSegmentCellsOfSources(uint32_t first, uint32_t count, bool add);
    int32_t cellOf(double offset, int32_t count) const;
    // Calls edit(cell, stored index) for every cell under each triangle with a source in the range.
    template <typename Edit> void editCellsOfSources(uint32_t first, uint32_t count, Edit edit);
    // Calls visit(blocks of a cell, box) for each cell that the segment's X/Z shadow crosses or comes
    // within a margin of, in order from `from`, with the box around the segment's part over that
    // cell's row (widened by the margin); stops when visit returns false.
    template <typename Visit>
    void walkSegmentCells(const Math::Vector3& from, const Math::Vector3& to, Visit visit) const;
    Hit firstHitOf(const Math::Vector3& from, const Math::Vector3& to, const SourceFilter* skip) const;
};

// The point of the triangle nearest to `point`.
Math::Vector3 closestPointOnTriangle(const Math::Vector3& point, const TriangleGrid::Triangle& triangle);

} // namespace Game
