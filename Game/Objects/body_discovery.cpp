/*
 * Pure helpers for body and head discovery that work on plain numbers and vectors and keep no
 * state between calls. lookingHunters spreads the scanning over frames, and bodySightPoint aims
 * each looking hunter's test. pickSeenBody settles on one sighting, headInView screens severed
 * heads by distance and facing, and chooseBackup picks the nearest helpers to the finder.
 */
#include "Game/Objects/body_discovery.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Game {

namespace {

constexpr uint32_t kLookGroups = 11;
constexpr float kPosedSightHeight = 1.2f;
constexpr float kHeadRange = 10.0f;
constexpr float kHeadMinimum = 0.001f;
constexpr float kHeadHalfAngle = 75.0f; // degrees
constexpr float kBackupRange = 50.0f;
constexpr size_t kBackupCount = 2;

} // namespace

std::vector<size_t> lookingHunters(uint32_t scanCounter, size_t hunterCount) {
    std::vector<size_t> looking;
    // Example: counter 25 with 30 hunters starts at 25 % 11 = 3 and gives 3, 14 and 25. Each
    // hunter therefore looks once in every 11 counter values.
    for (size_t i = scanCounter % kLookGroups; i < hunterCount; i += kLookGroups)
        looking.push_back(i);
    return looking;
}

Math::Vector3 bodySightPoint(const Math::Vector3& ground, bool posed) {
    return posed ? ground + Math::Vector3{0, kPosedSightHeight, 0} : ground;
}

int pickSeenBody(const std::vector<BodySighting>& sightings) {
    int best = -1;
    for (size_t i = 0; i < sightings.size(); ++i) {
        const BodySighting& s = sightings[i];
        // Unseen bodies are skipped, so a list with nothing seen yields -1.
        if (s.level < 0)
            continue;
        if (best < 0) {
            best = int(i);
            continue;
        }
        const BodySighting& kept = sightings[size_t(best)];
        // Strict comparisons keep the earlier index on a full tie. Example: (level 2, 5.0 m)
        // followed by (level 2, 3.0 m) picks the second, nearer one.
        if (s.level > kept.level || (s.level == kept.level && s.distance < kept.distance))
            best = int(i);
    }
    return best;
}

bool headInView(const Math::Vector3& feet, float yaw, const Math::Vector3& item, float best,
                float& distance) {
    const Math::Vector3 offset = item - feet;
    const float c = Math::length(offset);
    // The negated comparisons also reject a NaN distance. best is the nearest head so far, so
    // passing infinity accepts any head within range.
    if (!(c < kHeadRange) || !(c < best) || c < kHeadMinimum)
        return false;
    const Math::Vector3 forward = Math::forwardFromYaw(yaw);
    // The clamp keeps acos defined when rounding lands just outside [-1, 1]. The offset is not
    // flattened, so its height part also enters the angle.
    const float cosine = std::clamp(Math::dot(forward, offset) / c, -1.0f, 1.0f);
    const float degrees = std::acos(cosine) * 180.0f / std::numbers::pi_v<float>;
    if (degrees > kHeadHalfAngle)
        return false;
    // distance is written only on success, so a caller can pass in its running best and keep it.
    distance = c;
    return true;
}

std::vector<BackupCandidate> chooseBackup(std::vector<BackupCandidate> candidates) {
    // The negated test also drops NaN distances. stable_sort keeps input order among equal
    // distances, so earlier list positions win ties for the places kept.
    std::erase_if(candidates, [](const BackupCandidate& c) { return !(c.distance < kBackupRange); });
    std::stable_sort(
        candidates.begin(), candidates.end(),
        [](const BackupCandidate& a, const BackupCandidate& b) { return a.distance < b.distance; });
    if (candidates.size() > kBackupCount)
        candidates.resize(kBackupCount);
    return candidates;
}

} // namespace Game
