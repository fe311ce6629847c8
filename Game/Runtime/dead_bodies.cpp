// Dead-body discovery: every eleventh hunter looks for bodies and severed heads each frame; a found
// body sends the finder's squad to it and calls backup; the backup step sends them to check it.
#include "Game/Objects/body_discovery.h"
#include "Game/Runtime/level_runtime.h"
#include "Game/World/collision_world.h"

#include <iostream>

namespace Game {

namespace {

// The item number that marks a severed head.
constexpr int32_t kSeveredHead = 101;
// Added to the clock to give the deadline after which the squad checks the body without waiting
// for backup.
constexpr float kBackupDelay = 6.0f;
// How close a backup helper must be to the finder's position to count as arrived.
constexpr float kBackupArrived = 3.0f;
// Roles passed to noticeBody and kept in investigateKind: check the body, react to a head, the
// finder's squad, and the backup.
constexpr int32_t kRoleCheck = 0;
constexpr int32_t kRoleHead = 1;
constexpr int32_t kRoleSquad = 2;
constexpr int32_t kRoleBackup = 3;

bool heldForRole(const Hunter& hunter, int32_t role) {
    // A hunter that has died or left this role no longer counts for it.
    return living(hunter) && hunter.investigating && hunter.investigateKind == role;
}

} // namespace

void LevelRuntime::updateDeadBodies(const HunterWorld& view) {
    std::vector<Hunter*> bodies;
    for (const std::unique_ptr<Hunter>& hunter : hunters) {
        // Collects dead bodies not yet found, not removed and not marked ignoreIfDead in the
        // director.
        if (hunter->state != HunterState::Dead || hunter->removed || foundBodies.contains(hunter.get()))
            continue;
        if (const AiEntity* record = director.findEntity(hunter->name); record && record->ignoreIfDead)
            continue;
        bodies.push_back(hunter.get());
    }
    const auto isHead = [](const WorldItem& item) {
        return !item.taken && !item.discovered && item.type && item.type->number == kSeveredHead;
    };
    if (bodies.empty() && std::none_of(worldItems.begin(), worldItems.end(), isHead))
        return;
    // The counter advances only on frames that have something to find. lookingHunters uses it to
    // choose this frame's finders.
    const uint32_t counter = bodyScanCounter++;

    // The squad of a finder: itself and the living hunters of its subpack, in list order.
    const auto squadOf = [this](Hunter& finder) {
        std::vector<Hunter*> squad;
        const AiSubpack* subpack = director.subpackOf(finder.name);
        for (const std::unique_ptr<Hunter>& hunter : hunters)
            if (hunter.get() == &finder ||
                (subpack && living(*hunter) && director.subpackOf(hunter->name) == subpack))
                squad.push_back(hunter.get());
        return squad;
    };

    for (size_t index : lookingHunters(counter, hunters.size())) {
        Hunter& finder = *hunters[index];
        // Only active finders at Investigate alert or lower look for bodies.
        if (finder.state != HunterState::Active ||
            int32_t(finder.alertMode) > int32_t(AlertMode::Investigate))
            continue;
        const AiEntity* record = director.findEntity(finder.name);
        if (!record || !record->added || record->blind || record->leaderInvisible || record->ignoreDeadBodies)
            continue;
        const Math::Vector3 finderFeet = finder.feet();

        std::vector<BodySighting> sightings;
        for (Hunter* body : bodies) {
            const Math::Vector3 point = bodySightPoint(body->feet(), body->posed);
            // The light at a body is the mean of the floor colour under it, or kNoFloorLight when
            // no floor is found.
            float light = CollisionWorld::FloorColour::kNoFloorLight;
            if (collision) {
                const CollisionWorld::FloorColour floor =
                    collision->floorBelow(point + Math::Vector3{0, 0.5f, 0});
                if (floor.found)
                    light = (floor.colour.x + floor.colour.y + floor.colour.z) / 3.0f;
            }
            sightings.push_back(
                {finder.canSeeBody(point, light, view), Math::length(body->feet() - finderFeet)});
        }
        // The first body seen ends the whole update, so at most one discovery happens per frame.
        if (const int kept = pickSeenBody(sightings); kept >= 0) {
            Hunter& body = *bodies[size_t(kept)];
            foundBodies.insert(&body);
            if (aiLog)
                std::cerr << "[body] " << finder.name << " finds " << body.name << " ("
                          << sightings[size_t(kept)].distance << " m, sight " << sightings[size_t(kept)].level
                          << ")\n";
            if (view.runScript)
                view.runScript(finder.name, "OnDeadBodyFound");
            // The call records the body, the finder's position and the deadline. Its squad and
            // backup lists are filled below.
            BodyBackup call{body.feet(), finderFeet, clock + kBackupDelay, &finder, {}, {}};
            for (Hunter* member : squadOf(finder)) {
                // The second argument marks which squad member is the finder itself.
                member->noticeBody(call.body, member == &finder, view, kRoleSquad);
                call.squad.push_back(member);
            }
            std::vector<BackupCandidate> candidates;
            for (size_t i = 0; i < hunters.size(); ++i) {
                Hunter& other = *hunters[i];
                if (!living(other) ||
                    std::find(call.squad.begin(), call.squad.end(), &other) != call.squad.end())
                    continue;
                const AiEntity* entry = director.findEntity(other.name);
                // Candidates that are already in the squad, not added, hostages, above Hunt alert,
                // or already on a squad or backup role are skipped.
                if (!entry || !entry->added || entry->hostage ||
                    int32_t(other.alertMode) > int32_t(AlertMode::Hunt) ||
                    (other.investigating &&
                     (other.investigateKind == kRoleSquad || other.investigateKind == kRoleBackup)))
                    continue;
                candidates.push_back({i, Math::length(other.feet() - finderFeet)});
            }
            for (const BackupCandidate& chosen : chooseBackup(std::move(candidates))) {
                Hunter& other = *hunters[chosen.hunter];
                // Backup is sent to the finder's position, not to the body.
                other.noticeBody(finderFeet, false, view, kRoleBackup);
                call.backup.push_back(&other);
                if (aiLog)
                    std::cerr << "[body] " << other.name << " comes as backup (" << chosen.distance
                              << " m)\n";
            }
            bodyBackups.push_back(std::move(call));
            return;
        }

        WorldItem* head = nullptr;
        float best = 1e9f;
        for (WorldItem& item : worldItems) {
            float distance = 0;
            // The current best distance is passed in, so only heads nearer than the one already
            // chosen are accepted.
            if (!isHead(item) || !headInView(finderFeet, finder.heading, item.position, best, distance))
                continue;
            // Sight runs from 1.5 above the finder's feet to 1.0 above the head's position.
            if (collision && !collision->lineOfSight(finderFeet + Math::Vector3{0, 1.5f, 0},
                                                     item.position + Math::Vector3{0, 1.0f, 0}))
                continue;
            best = distance;
            head = &item;
        }
        if (head) {
            head->discovered = true;
            if (aiLog)
                std::cerr << "[body] " << finder.name << " sees a head (" << best << " m)\n";
            for (Hunter* member : squadOf(finder))
                member->noticeBody(head->position, false, view, kRoleHead);
            return;
        }
    }
}

void LevelRuntime::updateBodyBackup(const HunterWorld& view) {
    for (size_t i = 0; i < bodyBackups.size();) {
        BodyBackup& call = bodyBackups[i];
        bool arrived = true;
        // A helper that has left its backup role does not hold the call back.
        for (const Hunter* helper : call.backup)
            if (heldForRole(*helper, kRoleBackup) &&
                !(Math::length(helper->feet() - call.finderPosition) < kBackupArrived))
                arrived = false;
        // The call waits until every remaining helper has arrived or the deadline has passed.
        if (!arrived && clock < call.deadline) {
            ++i;
            continue;
        }
        if (aiLog)
            std::cerr << "[body] backup " << (arrived ? "is there" : "timed out")
                      << ": the squad checks the body\n";
        // Squad and backup hunters still in their roles are then all sent to check the body.
        for (Hunter* member : call.squad)
            if (heldForRole(*member, kRoleSquad))
                member->noticeBody(call.body, false, view, kRoleCheck);
        for (Hunter* helper : call.backup)
            if (heldForRole(*helper, kRoleBackup))
                helper->noticeBody(call.body, false, view, kRoleCheck);
        // i is not advanced after an erase, so the next call moves into slot i.
        bodyBackups.erase(bodyBackups.begin() + std::ptrdiff_t(i));
    }
}

} // namespace Game
