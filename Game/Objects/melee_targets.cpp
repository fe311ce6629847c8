/*
 * Answers the target queries of the player's melee, executions, allies and body pickup by scanning
 * the hunter list. offsetTo gives the horizontal distance and unit direction from a point to a
 * hunter's feet. facing turns that into the cosine against a yaw's forward vector, and inStates
 * filters hunters by state. The nearest-target searches shrink their reach to each accepted
 * distance, so a later hunter must be at least as close to replace the current pick. The returned
 * pointers point at the objects the list owns.
 */
#include "Game/Objects/melee_targets.h"

#include "Game/AI/ai_director.h"
#include "Game/AI/hunter.h"
#include "Game/Characters/character.h"

#include <cmath>
#include <initializer_list>

namespace Game {

namespace {

// Horizontal distance from the player to the hunter's feet and the unit direction toward them.
struct Offset {
    // When the distance is 0, dx and dz stay 0, so facing() returns 0 for a hunter standing
    // exactly on the point.
    float distance = 0.0f;
    float dx = 0.0f;
    float dz = 0.0f;
};

Offset offsetTo(const Math::Vector3& from, const Math::Vector3& to) {
    Offset o;
    const float x = to.x - from.x;
    const float z = to.z - from.z;
    o.distance = std::sqrt(x * x + z * z);
    if (o.distance > 0.0f) {
        o.dx = x / o.distance;
        o.dz = z / o.distance;
    }
    return o;
}

// forward(yaw) . d
float facing(float yaw, const Offset& o) {
    // Forward for a yaw is (-sin yaw, -cos yaw), so yaw 0 faces -z. A hunter straight down -z
    // gives 1, one to the side gives 0, and one behind gives -1.
    return -std::sin(yaw) * o.dx - std::cos(yaw) * o.dz;
}

bool inStates(const Hunter& hunter, std::initializer_list<HunterState> states) {
    for (HunterState s : states)
        if (hunter.state == s)
            return true;
    return false;
}

// The nearest hunter in one of the states within reach and 1 m of the player's height, in front
// within `threshold` beyond 0.3 m; the later one on equal distances.
Hunter* nearestInFront(const HunterList& hunters, const Math::Vector3& player, float yaw, float reach,
                       std::initializer_list<HunterState> states, float threshold) {
    // Because the test is <= against a reach that shrinks, a later hunter at an equal distance
    // replaces the earlier one. The negated test also rejects a NaN distance.
    Hunter* best = nullptr;
    for (const std::unique_ptr<Hunter>& h : hunters) {
        if (!inStates(*h, states))
            continue;
        const Math::Vector3 feet = h->feet();
        if (std::fabs(feet.y - player.y) > 1.0f)
            continue;
        const Offset o = offsetTo(player, feet);
        // Within 0.3 m the facing test is skipped, so a hunter almost underfoot still counts.
        if (!(o.distance <= reach) || (o.distance > 0.3f && facing(yaw, o) < threshold))
            continue;
        best = h.get();
        reach = o.distance;
    }
    return best;
}

} // namespace

// False when the hunter has no character holder, the holder yields no Character, or that Character
// has no meshes.
bool hunterLoaded(const Hunter& hunter) {
    if (!hunter.character)
        return false;
    const Character* character = hunter.character->character();
    return character && character->hasMeshes;
}

bool markedInvisible(const Hunter& hunter, const AiDirector* director) {
    if (!director)
        return false;
    const AiEntity* record = director->findEntity(hunter.name);
    return record && record->leaderInvisible;
}

Hunter* executionTarget(const HunterList& hunters, const AiDirector* director, const Math::Vector3& player,
                        float yaw) {
    // This is cos 70°, so both the hunter's cone and the player's cone are 140° wide.
    constexpr float kCos70 = 0.34202015f;
    Hunter* best = nullptr;
    float bestDistance = 1e30f;
    for (const std::unique_ptr<Hunter>& h : hunters) {
        // A candidate must be active, loaded, lock-onable, executable and not marked invisible,
        // with a sighting level of at most 1 and an alert mode that is neither Chase nor Combat.
        if (h->state != HunterState::Active || !hunterLoaded(*h) || !h->lockOnable || !h->executable ||
            markedInvisible(*h, director) || h->sightingLevel > 1 || h->alertMode == AlertMode::Chase ||
            h->alertMode == AlertMode::Combat)
            continue;
        const Math::Vector3 feet = h->feet();
        const Offset o = offsetTo(player, feet);
        if (!(o.distance >= 0.05f && o.distance <= 1.6f) || std::fabs(feet.y - player.y) > 1.0f)
            continue;
        // The offset runs from the player to the hunter. A hunter whose heading points along it is
        // facing away from the player, while the player's yaw must also point at it.
        if (facing(h->heading, o) < kCos70 || facing(yaw, o) < kCos70)
            continue;
        // The <= lets a later hunter win a tie in distance.
        if (o.distance <= bestDistance) {
            best = h.get();
            bestDistance = o.distance;
        }
    }
    return best;
}

// A threshold of 0.5 means within 60° of the player's forward direction.
Hunter* grappleTarget(const HunterList& hunters, const Math::Vector3& player, float yaw, float reach) {
    return nearestInFront(hunters, player, yaw, reach,
                          {HunterState::Active, HunterState::Hurt, HunterState::Stunned}, 0.5f);
}

// A threshold of 0.3 allows about 72.5° either side of forward.
Hunter* lyingHunterInFront(const HunterList& hunters, const Math::Vector3& player, float yaw, float reach) {
    return nearestInFront(hunters, player, yaw, reach, {HunterState::Lying}, 0.3f);
}

bool kickReaches(const Hunter& hunter, const Math::Vector3& player, float yaw, float size) {
    if (inStates(hunter,
                 {HunterState::Lying, HunterState::Held, HunterState::BeingExecuted, HunterState::Dead}))
        return false;
    const Math::Vector3 feet = hunter.feet();
    const Offset o = offsetTo(player, feet);
    return o.distance <= size + hunter.bodyRadius + 0.3f && std::fabs(feet.y - player.y) <= 1.2f &&
           (o.distance <= 0.3f || facing(yaw, o) >= 0.4f);
}

Hunter* allyInFront(const HunterList& hunters, const Math::Vector3& player, float yaw,
                    const LineOfSight& lineOfSight) {
    // Sight is tested between points 1.7 m above the player's feet and 1.7 m above the buddy's
    // feet. An empty lineOfSight function skips the test.
    const Math::Vector3 eye = player + Math::Vector3{0, 1.7f, 0};
    for (const std::unique_ptr<Hunter>& h : hunters) {
        if (h->state == HunterState::Dead || !h->playerBuddy)
            continue;
        const Math::Vector3 feet = h->feet();
        const Offset o = offsetTo(player, feet);
        // The first buddy that passes wins, not the nearest. It must be under 10 m away and,
        // beyond 1 mm, within about 57° of forward (cosine 0.55).
        if (!(o.distance < 10.0f) || !(o.distance <= 0.001f || facing(yaw, o) > 0.55f))
            continue;
        if (!lineOfSight || lineOfSight(eye, feet + Math::Vector3{0, 1.7f, 0}))
            return h.get();
    }
    return nullptr;
}

// Only a loaded dead hunter that is neither removed nor posed counts, and it must be within 1 m in
// height. Distance is horizontal, and a later body wins a tie.
Hunter* deadHunterNear(const HunterList& hunters, const Math::Vector3& position, float reach) {
    Hunter* best = nullptr;
    for (const std::unique_ptr<Hunter>& h : hunters) {
        if (h->state != HunterState::Dead || h->removed || h->posed || !hunterLoaded(*h))
            continue;
        const Math::Vector3 feet = h->feet();
        if (std::fabs(feet.y - position.y) > 1.0f)
            continue;
        const Offset o = offsetTo(position, feet);
        if (o.distance <= reach) {
            best = h.get();
            reach = o.distance;
        }
    }
    return best;
}

// There is no reach limit, so the result is null only when no hunter qualifies. Held, hurt and
// stunned hunters do count. The strict < keeps the earlier hunter when distances tie.
Hunter* nearestLivingHunter(const HunterList& hunters, const AiDirector* director,
                            const Math::Vector3& position) {
    Hunter* best = nullptr;
    float bestDistance = 0.0f;
    for (const std::unique_ptr<Hunter>& h : hunters) {
        if (inStates(*h, {HunterState::Lying, HunterState::BeingExecuted, HunterState::Dead}) ||
            !hunterLoaded(*h) || markedInvisible(*h, director))
            continue;
        const float distance = Math::length(h->feet() - position);
        if (!best || distance < bestDistance) {
            best = h.get();
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace Game
