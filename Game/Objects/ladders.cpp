/*
 * Builds ladders from placed level instances whose type record has class EC_CLIMABLE.
 * climbablePieces reads each such piece's position, kind, activation radius, focus and yaw.
 * buildLadders then passes every base piece to ladderFrom, which looks among all pieces for a top
 * standing above that base. ladderFrom uses the caller's raycast to choose the landing direction
 * and to settle the landing height, the floor height and the wall face. Each ladder found is
 * logged to stderr and returned in base-piece order.
 */
#include "Game/Objects/ladders.h"

#include "Game/World/level_world.h"

#include <cmath>
#include <iostream>

namespace Game {

namespace {

// Other covers both a CLIMABLE_TYPE that is neither BASE nor TOP and a record with no
// CLIMABLE_TYPE at all.
enum class PieceKind { Base, Other, Top };

// One climbable instance; the member defaults stand whenever the type record lacks the matching
// field.
struct ClimbablePiece {
    Math::Vector3 position;
    PieceKind kind = PieceKind::Other;
    float radius = 0.5f;
    float focus = 45.0f;
    float yaw = 0.0f;
};

// Pieces keep the world's instance order. An instance is skipped when its type has no record or
// its class is not EC_CLIMABLE (compared case-insensitively).
std::vector<ClimbablePiece> climbablePieces(const LevelWorld& world, const Assets::RecordFile& types) {
    std::vector<ClimbablePiece> pieces;
    for (const Assets::InstRecord& instance : world.instances) {
        const Assets::RecordFile::Record* record = types.findRecord(instance.typeName);
        if (!record)
            continue;
        const std::optional<std::string> typeClass = record->stringField("CLASS", 1);
        if (!typeClass || !Assets::iequals(*typeClass, "EC_CLIMABLE"))
            continue;
        ClimbablePiece piece;
        piece.position = world.placedPosition(instance);
        if (const std::optional<std::string> kind = record->stringField("CLIMABLE_TYPE", 1))
            piece.kind = Assets::iequals(*kind, "BASE")  ? PieceKind::Base
                         : Assets::iequals(*kind, "TOP") ? PieceKind::Top
                                                         : PieceKind::Other;
        // ACTIVATION_DIST takes precedence, HOTSPOT_RADIUS is the second choice, and 0.5 is used
        // when neither is present.
        std::optional<float> radius = record->floatField("ACTIVATION_DIST", 1);
        if (!radius)
            radius = record->floatField("HOTSPOT_RADIUS", 1);
        piece.radius = radius.value_or(0.5f);
        // Without FOCUS_RADIUS, a top piece gets 180 and every other piece gets 45.
        piece.focus =
            record->floatField("FOCUS_RADIUS", 1).value_or(piece.kind == PieceKind::Top ? 180.0f : 45.0f);
        // Yaw is -2·atan2(rotation[2], rotation[3]). For example, rotation[2] = 0 with rotation[3]
        // = 1 gives 0, and equal positive values give -π/2.
        piece.yaw = -2.0f * std::atan2(instance.rotation[2], instance.rotation[3]);
        pieces.push_back(piece);
    }
    return pieces;
}

// A top qualifies only if it is a Top piece within 0.5 m of the base horizontally and higher than
// the base; the highest such top wins. There is no ladder when no top qualifies or the chosen top
// is at most 0.5 m above the base, e.g. base at 0 and top at 0.4.
std::optional<Ladder> ladderFrom(const ClimbablePiece& base, const std::vector<ClimbablePiece>& pieces,
                                 const LadderRaycast& raycast) {
    const float x = base.position.x;
    const float h = base.position.y;
    const float z = base.position.z;

    const ClimbablePiece* top = nullptr;
    for (const ClimbablePiece& piece : pieces) {
        if (piece.kind != PieceKind::Top)
            continue;
        const float dx = piece.position.x - x;
        const float dz = piece.position.z - z;
        if (std::sqrt(dx * dx + dz * dz) < 0.5f && piece.position.y > h &&
            (!top || piece.position.y > top->position.y))
            top = &piece;
    }
    if (!top || top->position.y <= h + 0.5f)
        return std::nullopt;

    Ladder ladder;
    ladder.topY = top->position.y;
    ladder.topFocus = top->focus;

    // The landing side: the direction whose probe finds a floor nearest the top's height.
    float dx = 0.0f;
    // With these defaults, (0, -1) is the direction used when none of the four probes hits
    // anything.
    float dz = -1.0f;
    float bestScore = 0.0f;
    bool found = false;
    for (int i = 0; i < 4; ++i) {
        // The candidates are the base yaw plus 0, 90, 180 and 270 degrees, each as the horizontal
        // unit vector (-sin a, -cos a); a = 0 gives (0, -1).
        const float a = base.yaw + static_cast<float>(i) * 1.57079632679f;
        const float cx = -std::sin(a) + 0.0f; // + 0 turns a negative zero into a plain one for the log
        const float cz = -std::cos(a) + 0.0f;
        // Each probe is a 2 m vertical segment centred on topY, 1 m out from the base. A hit
        // fraction f lies |2f - 1| metres from topY, so f = 0.5 scores 0. The strict < keeps the
        // earlier direction when scores tie.
        const std::optional<float> f =
            raycast({x + cx, ladder.topY + 1.0f, z + cz}, {x + cx, ladder.topY - 1.0f, z + cz});
        if (!f)
            continue;
        const float score = std::fabs(2.0f * *f - 1.0f);
        if (!found || score < bestScore) {
            found = true;
            bestScore = score;
            dx = cx;
            dz = cz;
        }
    }
    // A longer 3 m probe along the chosen direction moves topY onto the floor actually hit. For
    // example, f = 0.5 gives topY + 2 - 1.5 = topY + 0.5. If nothing is hit, the top piece's
    // height stays.
    if (const std::optional<float> f =
            raycast({x + dx, ladder.topY + 2.0f, z + dz}, {x + dx, ladder.topY - 1.0f, z + dz}))
        ladder.topY = ladder.topY + 2.0f - 3.0f * *f;

    ladder.bottomY = h;
    // The floor probe runs 6 m, from 0.5 m above the base down to 5.5 m below it. For example, f =
    // 0.1 gives bottomY = h - 0.1; with no hit, bottomY stays at h.
    if (const std::optional<float> f = raycast({x, h + 0.5f, z}, {x, h - 5.5f, z}))
        ladder.bottomY = h + 0.5f - 6.0f * *f;

    float fx = x;
    float fz = z;
    // The face probe is horizontal, 1 m above the floor, and runs from 1.5 m behind the base (away
    // from the landing) to 1.5 m in front. The face lands where the 3 m segment hits; with no hit,
    // it is the base's own x and z.
    const Math::Vector3 faceStart{x - 1.5f * dx, ladder.bottomY + 1.0f, z - 1.5f * dz};
    if (const std::optional<float> f =
            raycast(faceStart, {x + 1.5f * dx, ladder.bottomY + 1.0f, z + 1.5f * dz})) {
        fx = faceStart.x + 3.0f * *f * dx;
        fz = faceStart.z + 3.0f * *f * dz;
    }

    // base keeps the base piece's own height, not bottomY.
    ladder.base = base.position;
    ladder.direction = {dx, 0.0f, dz};
    ladder.face = {fx, ladder.bottomY, fz};
    ladder.activationRadius = base.radius;
    ladder.baseFocus = base.focus;
    return ladder;
}

} // namespace

// Every base is matched against the full piece list, so one top can serve several bases. A base
// that finds a top costs seven raycasts: four direction probes, then the landing, floor and face
// probes.
std::vector<Ladder> buildLadders(const LevelWorld& world, const Assets::RecordFile& types,
                                 const LadderRaycast& raycast) {
    const std::vector<ClimbablePiece> pieces = climbablePieces(world, types);
    std::vector<Ladder> ladders;
    for (const ClimbablePiece& piece : pieces) {
        if (piece.kind != PieceKind::Base)
            continue;
        std::optional<Ladder> ladder = ladderFrom(piece, pieces, raycast);
        if (!ladder)
            continue;
        std::cerr << "runtime: ladder at (" << ladder->base.x << ", " << ladder->base.z << ") from "
                  << ladder->bottomY << " to " << ladder->topY << ", facing (" << ladder->direction.x << ", "
                  << ladder->direction.z << "), its face at (" << ladder->face.x << ", " << ladder->face.z
                  << ")\n";
        ladders.push_back(*ladder);
    }
    return ladders;
}

} // namespace Game
