/*
 * Builds trigger volumes, tests whether a position lies in one, and advances a trigger's
 * membership state. Containment checks box first, then sphere; otherwise the trigger is a
 * horizontal band along the segment from a to b. renewTriggerLists and updatePlayerInTrigger both
 * compare against what their previous call stored. Calling either twice in one update therefore
 * turns every entered entity into one that stayed, and clears the player's entered flag.
 */
#include "Game/Runtime/trigger.h"

#include <algorithm>

namespace Game {

Trigger makeSphereTrigger(const std::string& name, const Math::Vector3& centre, float radius) {
    Trigger trigger;
    trigger.name = name;
    trigger.sphere = true;
    trigger.a = centre;
    // Written so that a NaN radius fails the comparison and falls back to 0.2.
    trigger.radius = radius > 0.2f ? radius : 0.2f;
    return trigger;
}

Trigger makeLineTrigger(const std::string& name, const Math::Vector3& start, const Math::Vector3& end) {
    Trigger trigger;
    trigger.name = name;
    trigger.a = start;
    trigger.b = end;
    trigger.radius = 0.75f;
    return trigger;
}

Trigger makeBoxTrigger(const std::string& name, const Math::Vector3& corner, const Math::Vector3& opposite) {
    Trigger trigger;
    trigger.name = name;
    trigger.box = true;
    trigger.a = corner;
    trigger.b = opposite;
    trigger.radius = 1.0f;
    return trigger;
}

bool triggerContains(const Trigger& trigger, const Math::Vector3& position) {
    const Math::Vector3 p{position.x, position.y + 1.0f, position.z};
    const Math::Vector3& a = trigger.a;
    const Math::Vector3& b = trigger.b;
    // The box's vertical bounds are widened by 1 on each side. With the raised point, a box from y
    // 0 to 2 holds feet from y -2 to 2.
    if (trigger.box)
        return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) - 1.0f <= p.y &&
               p.y <= std::max(a.y, b.y) + 1.0f && std::min(a.z, b.z) <= p.z && p.z <= std::max(a.z, b.z);
    // The sphere accepts 0.5 beyond its radius, e.g. radius 1 holds a raised point up to 1.5 from
    // the centre.
    if (trigger.sphere)
        return Math::length(p - a) <= trigger.radius + 0.5f;

    const float abx = b.x - a.x;
    const float abz = b.z - a.z;
    // If the ends are less than 0.001 apart horizontally, t stays 0 and distance is measured from
    // a alone.
    const float lengthSquared = abx * abx + abz * abz;
    float t = 0.0f;
    if (lengthSquared > 0.000001f)
        t = std::clamp(((p.x - a.x) * abx + (p.z - a.z) * abz) / lengthSquared, 0.0f, 1.0f);
    // Offset from the nearest point of the segment in x and z only; height is checked separately
    // below.
    const float dx = p.x - (a.x + t * abx);
    const float dz = p.z - (a.z + t * abz);
    // Uses the unraised feet height against the ends' mid-height. Ends at y 0 and 4 accept feet
    // strictly between -1 and 5.
    return std::sqrt(dx * dx + dz * dz) <= trigger.radius &&
           std::fabs(position.y - (a.y + b.y) * 0.5f) < 3.0f;
}

void renewTriggerLists(Trigger& trigger, const std::vector<TriggerEntry>& collected) {
    // Everything seen last update, whether it stayed or had just entered, forms the old set that
    // this update's entities are sorted against.
    std::vector<TriggerEntry> old = std::move(trigger.inside);
    old.insert(old.end(), trigger.entered.begin(), trigger.entered.end());
    trigger.inside.clear();
    trigger.entered.clear();
    trigger.left.clear();
    for (const TriggerEntry& entry : collected) {
        if (std::find(old.begin(), old.end(), entry) != old.end())
            trigger.inside.push_back(entry);
        else
            trigger.entered.push_back(entry);
    }
    for (const TriggerEntry& entry : old)
        if (std::find(collected.begin(), collected.end(), entry) == collected.end())
            trigger.left.push_back(entry);
}

bool updatePlayerInTrigger(Trigger& trigger, bool inside) {
    if (inside) {
        // Entered holds only on the first inside update after being outside, and left only on the
        // first outside update after being inside.
        trigger.playerEntered = !trigger.playerInside;
        trigger.playerInside = true;
        trigger.playerLeft = false;
    } else {
        trigger.playerLeft = trigger.playerInside;
        trigger.playerInside = false;
        trigger.playerEntered = false;
    }
    return trigger.playerEntered;
}

} // namespace Game
