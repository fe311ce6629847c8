#pragma once

#include "Math/vector3.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Game {

class Hunter;

// A body that was found and the hunters sent to it: the squad holds at the body, the backup comes to
// where the finder stood; when the backup has arrived (or after 6 s) they all go and check it.
struct BodyBackup {
    Math::Vector3 body;           // the body's ground position
    Math::Vector3 finderPosition; // the finder's ground position when it found the body
    float deadline = 0;           // level clock
    Hunter* finder = nullptr;
    std::vector<Hunter*> squad;
    std::vector<Hunter*> backup;
};

// The rules of dead-body and severed-head discovery that need nothing of the level: who looks in a
// frame, which seen body a hunter keeps, whether a head is in view, and who comes as backup.

// The list positions of the hunters that look this frame: k, k + 11, k + 22, ... with k the scan
// counter modulo 11.
std::vector<size_t> lookingHunters(uint32_t scanCounter, size_t hunterCount);

// Where a hunter looks for a body: its ground position, 1.2 m higher when the player has posed it.
Math::Vector3 bodySightPoint(const Math::Vector3& ground, bool posed);

// One body as a looking hunter saw it: its sight level (-1 not seen) and its ground distance.
struct BodySighting {
    int32_t level = -1;
    float distance = 0;
};
// The body a hunter keeps: the highest sight level, then the strictly nearest, the first of full
// ties; -1 when none was seen.
int pickSeenBody(const std::vector<BodySighting>& sightings);

// Whether a severed head lying at `item` can be noticed by a hunter standing at `feet` facing `yaw`
// (line of sight aside): nearer than 10 m and than `best`, at least 1 mm away, and within 75 degrees
// of the facing. Gives the distance.
bool headInView(const Math::Vector3& feet, float yaw, const Math::Vector3& item, float best, float& distance);

// Hunters that could come as backup: their list position and distance from the finder.
struct BackupCandidate {
    size_t hunter = 0;
    float distance = 0;
};
// The (at most two) nearest candidates closer than 50 m, nearest first.
std::vector<BackupCandidate> chooseBackup(std::vector<BackupCandidate> candidates);

} // namespace Game
