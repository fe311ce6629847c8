/*
 * Small helpers for items lying in the level: finding the floor that an item placed at a point
 * rests on, stepping its fall to that floor, testing whether the player can take it, picking its
 * spin period and hiding what it shows. Each works only on the values passed and keeps no state of
 * its own.
 */
#include "Game/Objects/world_items.h"

#include "Game/Characters/character.h"
#include "Game/Tables/entity_types.h"
#include "Game/World/collision_world.h"
#include "Renderer/mesh.h"

#include <algorithm>
#include <cmath>

namespace Game {

float itemFloorBelow(const CollisionWorld& collision, const Math::Vector3& position) {
    const float r = collision.bodyRadius;
    // Starting one radius above the point puts the bottom of the sphere at the point itself.
    Math::Vector3 centre{position.x, position.y + r, position.z};
    for (int lowered = 0;; ++lowered) {
        // Rising, so that the body's floor snap leaves the probe where the push-out put it.
        Math::Vector3 probe = centre, velocity{0.0f, 1.0f, 0.0f};
        if (collision.moveSphere(probe, velocity)) {
            centre = probe;
            break;
        }
        // This makes 41 probes in all; when none touches, the loop ends 10 m down and the result
        // is position.y − 10.
        if (lowered == 40)
            break;
        centre.y -= 0.25f;
    }
    return centre.y - r;
}

void fallStep(WorldItem& item, float dt) {
    // The negated test also returns when the height is NaN.
    if (!(item.fallHeight > 0.0f))
        return;
    item.fallSpeed = std::min(item.fallSpeed + 25.0f * dt, 30.0f);
    item.fallHeight = std::max(0.0f, item.fallHeight - dt * item.fallSpeed);
}

bool inPickUpReach(const WorldItem& item, const Math::Vector3& player) {
    const float dx = item.position.x - player.x, dz = item.position.z - player.z;
    const float reach = item.type ? item.type->hotspotRadius : 0.75f;
    return dx * dx + dz * dz <= reach * reach && std::fabs(item.position.y - player.y) <= 1.5f;
}

float itemSpinPeriod(float clipDuration) {
    return clipDuration > 0.1f ? clipDuration : 2.667f;
}

void hideWorldItem(WorldItem& item) {
    for (Renderer::Mesh* mesh : item.meshes)
        mesh->visible = false;
    if (item.model)
        item.model->setVisible(false);
    if (item.halo)
        item.halo->visible = false;
}

} // namespace Game
