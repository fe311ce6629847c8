// Blood splats, blood pools under bodies, the runtime's queued decals, head bursts and their debris.
#include "Game/AI/hunter.h"
#include "Game/Characters/bone_ids.h"
#include "Game/Characters/dff_library.h"
#include "Game/Session/game_session.h"
#include "Game/Session/session_random.h"
#include "Math/angles.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iostream>

namespace Game {

namespace {

// The decal kind that growBloodPool lays under a dead body, as opposed to the kBloodDecal kind
// that addBloodSplat uses.
constexpr uint32_t kDeadBloodDecal = 4;
// A body's pool timer must reach this many seconds before its decal is added, so a fresh body lies
// a moment before any pool shows.
constexpr float kPoolDelay = 1.0f;
// Each call adds this times dt to the pool's size until it reaches largestSize. For example, a
// pool with a largestSize of 2.0 needs 2.0 / 0.3, about 6.7 seconds, to grow from zero.
constexpr float kPoolGrowth = 0.3f; // metres per second
constexpr int32_t kHeadBurstSample = 228;
// The first of five consecutive sample numbers. Splats and debris landings add an offset of 0 to
// 4, which gives the names "#230" to "#234".
constexpr int32_t kFirstSplatSample = 230;
// The range passed to playGoreSound when a debris piece lands. The head burst itself passes 0.
constexpr float kDebrisSoundRange = 15.0f;
constexpr float kGravity = 9.81f;

} // namespace

uint32_t GameSession::addBloodSplat(const Math::Vector3& position) {
    // Splats with the default kind. Crows use addBloodSplatOfKind with their own kind.
    return addBloodSplatOfKind(position, kBloodDecal);
}

uint32_t GameSession::addBloodSplatOfKind(const Math::Vector3& position, uint32_t kind) {
    // k is the offset from kFirstSplatSample that picks one of the five splat samples.
    const uint32_t k = uniformBelow(ambientRandom, 5);
    playSfx("#" + std::to_string(kFirstSplatSample + static_cast<int32_t>(k)), position, 0.5f, true, 30.0f,
            1.0f, nullptr, 1.0f, -1.0f);
    // Only the visual effect needs a runtime. The sound and the decal are made even when no
    // runtime exists.
    if (runtime)
        runtime->spawnEffect("FXRAT1", position, {1.0f, 0.0f, 0.0f});
    // If elevenBitFraction gives a fraction in [0, 1), the splat size lies between 0.7 and 0.9.
    const float size = 0.7f + 0.2f * elevenBitFraction(ambientRandom);
    // The decal is lifted 0.1 above the hit point and faces straight up. Its id is returned to the
    // caller; growBloodPool treats an id of 0 as "no floor".
    return decals.add(kind, position + Math::Vector3{0.0f, 0.1f, 0.0f}, {0.0f, 1.0f, 0.0f}, size, -1.0f,
                      decalRandom);
}

bool GameSession::bodyInHands(const Hunter& hunter) const {
    // A body counts as carried only while a body state is set and the carry points at this very
    // hunter. Carried bodies grow no pool.
    return actions.bodyState != 0 && carry.body == &hunter;
}

// Pools are keyed by the body's address, so operator[] creates a pool the first time a body is
// seen. In pool.decal, 0 means not yet placed, -1 means placement failed, and any other value is
// the decal id.
void GameSession::growBloodPool(const void* body, const Math::Vector3& feet, float dt) {
    BloodPool& pool = bloodPools[body];
    pool.timer += dt;
    // A failed pool returns here on every later frame, so it never retries or grows.
    if (pool.timer < kPoolDelay || pool.decal == -1)
        return;
    if (pool.decal == 0) {
        // The full size is drawn once per pool, between 1.8 and 2.2 if the fraction lies in [0,
        // 1).
        pool.largestSize = 1.8f + 0.4f * elevenBitFraction(decalRandom);
        const uint32_t id = decals.add(kDeadBloodDecal, feet + Math::Vector3{0.0f, 0.1f, 0.0f},
                                       {0.0f, 1.0f, 0.0f}, pool.largestSize, -1.0f, decalRandom);
        std::cerr << "session: blood pool at (" << feet.x << ", " << feet.z << ") y " << feet.y
                  << (id == 0 ? ": no floor" : "") << "\n";
        // Without marking the pool -1, a body with no floor under it would try to add a decal on
        // every frame.
        if (id == 0) {
            pool.decal = -1;
            return;
        }
        pool.decal = static_cast<int32_t>(id);
    }
    // The size is clamped at largestSize. The decal's scale is the fraction grown so far: a size
    // of 0.6 out of 2.0 gives a scale of 0.3.
    pool.size = std::min(pool.size + kPoolGrowth * dt, pool.largestSize);
    decals.setScale(static_cast<uint32_t>(pool.decal), pool.size / pool.largestSize);
}

void GameSession::updateBloodPools(float dt) {
    if (runtime) {
        // Moving the vector out and then clearing the runtime's copy leaves it empty for new
        // requests. A moved-from vector is valid, but its contents are not specified.
        const std::vector<LevelRuntime::DecalRequest> requests = std::move(runtime->decalRequests);
        runtime->decalRequests.clear();
        for (const LevelRuntime::DecalRequest& request : requests)
            decals.add(static_cast<uint32_t>(request.kind), request.position, request.normal, request.size,
                       -1.0f, decalRandom);
        // Only dead hunters that are not removed and not in the player's hands bleed. Their feet
        // are the position minus groundOffset.
        for (const std::unique_ptr<Hunter>& hunter : runtime->hunters)
            if (hunter->state == HunterState::Dead && !hunter->removed && !bodyInHands(*hunter))
                growBloodPool(hunter.get(),
                              hunter->position - Math::Vector3{0.0f, hunter->groundOffset, 0.0f}, dt);
    }
    // The player's own pool starts once deathTimer is non-negative. It is keyed by the session
    // itself and grows under his feet.
    if (deathTimer >= 0.0f)
        growBloodPool(this, motion.position - Math::Vector3{0.0f, collision.bodyCentreHeight, 0.0f}, dt);
}

void GameSession::burstHead(Hunter& hunter, bool countIt) {
    Character* body = hunter.character ? hunter.character->character() : nullptr;
    Math::Matrix4 headMatrix;
    // With no character, no head bone or no model pack, nothing happens at all: no detach, no
    // count, no sound and no debris.
    if (!body || !body->bonePosition(kHeadBone, headMatrix) || !globalModelPack())
        return;
    // Elements 3, 7 and 11 of the bone matrix are taken as the head's position.
    const Math::Vector3 head{headMatrix[3], headMatrix[7], headMatrix[11]};
    std::string part = hunterModelName(&hunter);
    // The head part's name is the model name with its first "Bod" changed to "Hed". If there is no
    // "Bod", the model name is detached unchanged.
    if (const size_t at = part.find("Bod"); at != std::string::npos)
        part.replace(at, 3, "Hed");
    body->detach(part, kAnyBone);
    body->detach("Bag_Head", kAnyBone);
    // The director counter is bumped only when the caller asks for it. The burst itself happens
    // either way.
    if (countIt)
        ++directorCounters[2];
    playGoreSound(kHeadBurstSample, head, 0.0f);
    // All pieces share the hunter's floor height, which is where updateGore stops their fall.
    const float floorHeight = hunter.position.y - hunter.groundOffset;
    // Four pieces, named "DedBit1" to "DedBit4", are made. A name the pack can't build is skipped,
    // so fewer pieces may fly.
    for (int i = 1; i <= 4; ++i) {
        std::unique_ptr<Character> piece = packCharacter("DedBit" + std::to_string(i));
        if (!piece)
            continue;
        // With unitDraw in [0, 1), angle is a full turn, speed lies between 2 and 4, and spin lies
        // between -10 and 10 per second.
        const float angle = Math::kTwoPi * unitDraw(goreRandom);
        const float speed = 2.0f + 2.0f * unitDraw(goreRandom);
        const float spin = 20.0f * (unitDraw(goreRandom) - 0.5f);
        GoreDebris debris;
        debris.character = std::move(piece);
        debris.position = head;
        // The piece goes up at full speed and sideways at 0.6 of it. For example, a speed of 3
        // gives 3 upward and 1.8 outward along the angle.
        debris.velocity = {0.6f * speed * std::cos(angle), speed, 0.6f * speed * std::sin(angle)};
        debris.yaw = angle;
        debris.spin = spin;
        debris.floorHeight = floorHeight;
        goreDebris.push_back(std::move(debris));
    }
    std::cerr << "session: " << hunter.name << "'s head bursts\n";
}

void GameSession::updateGore(float dt) {
    for (GoreDebris& piece : goreDebris) {
        Math::Vector3& v = piece.velocity;
        // A zero velocity marks a landed piece. It is no longer moved, but it is still drawn and
        // animated below.
        if (v.x != 0.0f || v.y != 0.0f || v.z != 0.0f) {
            piece.position.z += v.z * dt;
            // Gravity changes v.y before y is stepped, so this frame's fall already uses the new
            // speed.
            v.y -= kGravity * dt;
            piece.yaw += piece.spin * dt;
            piece.position.x += v.x * dt;
            piece.position.y += v.y * dt;
            // Reaching or passing the floor snaps the piece onto it and stops it for good.
            if (piece.floorHeight >= piece.position.y) {
                piece.position.y = piece.floorHeight;
                v = {};
                if (piece.landings++ <= 1)
                    playGoreSound(kFirstSplatSample + static_cast<int32_t>(goreRandom() % 5), piece.position,
                                  kDebrisSoundRange);
            }
        }
        // Pieces are never removed here, so every piece from every burst is updated each frame.
        piece.character->setTransform(piece.position, piece.yaw);
        piece.character->update(dt);
    }
}

} // namespace Game
