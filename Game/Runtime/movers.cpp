/*
 * Moves scripted movers and keeps hunters apart. advanceMover steps a travelling mover's offset
 * toward its target at speed x dt and writes the pure translation to all of its meshes. sendMover
 * only raises the travelling flag, so the motion happens over later advanceMover calls.
 * separateActors edits hunter positions in place: each hunter is first pushed out of the player,
 * then out of every later hunter in the list.
 */
#include "Game/Runtime/movers.h"

#include "Game/AI/hunter.h"
#include "Game/AI/player_snapshot.h"
#include "Math/matrix4.h"
#include "Renderer/mesh.h"

#include <cmath>
#include <iostream>

namespace Game {

bool advanceMover(Mover& mover, float dt) {
    if (!mover.travelling)
        return false;
    const float step = mover.speed * dt;
    const Math::Vector3 left = mover.targetOffset - mover.offset;
    const float distance = Math::length(left);
    // Snapping when the step covers the remaining distance also handles a distance of zero without
    // dividing. With speed 2, dt 0.5 and 0.8 m left, the step is 1, so the mover arrives and
    // stops.
    if (step >= distance) {
        mover.offset = mover.targetOffset;
        mover.travelling = false;
    } else {
        mover.offset += left * (step / distance);
    }
    // The meshes get only the offset as a translation; basePosition is not added here.
    const Math::Matrix4 shift = Math::Matrix4::translation(mover.offset);
    for (Renderer::Mesh* mesh : mover.meshes)
        mesh->transform = shift;
    return true;
}

void setMoverSpeed(Mover& mover, float speed) {
    // Any comparison with NaN is false, so NaN falls to 0.01.
    mover.speed = speed > 0.01f ? speed : 0.01f;
}

void sendMover(Mover& mover) {
    mover.travelling = true;
    std::cerr << "[mover] " << mover.name << " goes to (" << mover.targetOffset.x << ", "
              << mover.targetOffset.y << ", " << mover.targetOffset.z << ") from its place at " << mover.speed
              << " m/s\n";
}

namespace {

bool takesPart(const Hunter& hunter) {
    const auto state = static_cast<int32_t>(hunter.state);
    // The state's numeric value must lie from 0 to 3.
    return state >= 0 && state <= 3;
}

float groundY(const Hunter& hunter) {
    return hunter.position.y - hunter.groundOffset;
}

} // namespace

void separateActors(const std::vector<std::unique_ptr<Hunter>>& hunters, const PlayerSnapshot& player) {
    for (size_t i = 0; i < hunters.size(); ++i) {
        Hunter& h = *hunters[i];
        if (!takesPart(h))
            continue;
        if (player.alive) {
            const float dx = h.position.x - player.position.x, dz = h.position.z - player.position.z;
            const float d = std::sqrt(dx * dx + dz * dz);
            // Only the hunter moves, and it ends exactly m from the player. With a body radius of
            // 0.5, m is 0.7. At d = 0.5 the offset is scaled by 0.4, which puts the hunter at 0.7.
            const float m = 1.4f * h.bodyRadius;
            // The small minimum d avoids a division by zero for coincident positions. Actors more
            // than 1.5 apart in height are left alone.
            if (m > d && d > 0.0001f && std::fabs(groundY(h) - player.position.y) < 1.5f) {
                h.position.x += dx * (m - d) / d;
                h.position.z += dz * (m - d) / d;
            }
        }
        for (size_t j = i + 1; j < hunters.size(); ++j) {
            Hunter& g = *hunters[j];
            if (!takesPart(g))
                continue;
            const float ux = g.position.x - h.position.x, uz = g.position.z - h.position.z;
            const float d = std::sqrt(ux * ux + uz * uz);
            const float m = h.bodyRadius + g.bodyRadius;
            if (!(m > d && d > 0.0001f) || !(std::fabs(groundY(h) - groundY(g)) < 1.5f))
                continue;
            // Each hunter moves half the overlap along the line between them. With m = 1 and d =
            // 0.6, each moves 0.2 and they end 1 apart.
            const float k = (m - d) * 0.5f / d;
            h.position.x -= ux * k;
            h.position.z -= uz * k;
            g.position.x += ux * k;
            g.position.z += uz * k;
        }
    }
}

} // namespace Game
