/*
 * Grades finished scenes and decides which scenes and pages are open and where play resumes.
 * sceneResult turns a scene's counters into a grade from a score ratio and a time limit.
 * SceneProgress keeps one slot per scene with its completed flag, grade and carried items; its
 * queries read those slots, and unlockAll opens everything.
 */
#include "Game/Saves/scene_progress.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Game {

namespace {

// One limit per scene, compared with counter 0 divided by 1000.
constexpr int32_t timeLimits[SceneCount] = {600,  600,  600,  900, 1200, 1200, 1200, 600,
                                            1200, 900,  1200, 900, 1200, 1500, 1500, 420,
                                            1200, 1200, 1200, 900, 600,  600,  600,  600};

// Subtracting as unsigned wraps instead of overflowing, e.g. INT32_MIN - 1 gives INT32_MAX.
int32_t wrappingSub(int32_t value, uint32_t amount) {
    return static_cast<int32_t>(static_cast<uint32_t>(value) - amount);
}

// Truncates a float toward zero into the int32 range.
int32_t truncateToInt(float value) {
    if (std::isnan(value))
        return 0;
    // Clamping in double keeps the conversion defined: 3.9 gives 3, -3.9 gives -3, 1e10 gives
    // 2147483647.
    return static_cast<int32_t>(
        std::clamp(static_cast<double>(std::trunc(value)), -2147483648.0, 2147483647.0));
}

int32_t baseGrade(int32_t score, int32_t target, bool difficulty) {
    if (score >= target)
        return difficulty ? 4 : 3;
    if (target == 0) // a negative score against a target of 0
        return 0;
    // Score 70 against 100 gives 0.7, grade 2 on both scales; 96 gives 3 normally and 4 with
    // difficulty.
    float ratio = static_cast<float>(score) / static_cast<float>(target);
    if (difficulty) {
        if (ratio > 0.95f)
            return 4;
        if (ratio > 0.75f)
            return 3;
        if (ratio > 0.5f)
            return 2;
        return ratio > 0.25f ? 1 : 0;
    }
    if (ratio > 0.95f)
        return 3;
    if (ratio > 0.66f)
        return 2;
    return ratio > 0.33f ? 1 : 0;
}

// Items are carried into these scenes from the scene before.
constexpr int32_t carryingScenes[] = {1, 2, 4, 6, 12, 15, 16, 18};

} // namespace

int32_t sceneTimeLimit(int32_t scene) {
    return scene >= 0 && scene < SceneCount ? timeLimits[scene] : 0;
}

SceneResult sceneResult(const SceneStats& stats, int32_t scene, bool difficulty) {
    SceneResult result;
    result.counters = stats.counters;
    if (scene == 19) {
        result.counters[1] = wrappingSub(result.counters[1], 1);
        result.counters[2] = wrappingSub(result.counters[2], 2);
    }
    result.scene = scene;
    result.difficulty = difficulty;
    const auto& c = result.counters;
    // With integer division, c[0] = 599999 against scene 0's 600 gives 599 and is in time, while
    // 600000 is not; a scene outside the table is never in time.
    result.inTime = scene >= 0 && scene < SceneCount && c[0] / 1000 < sceneTimeLimit(scene);
    // The target equals 2 * c[4] + 4 * c[5]: c[4] = 10 and c[5] = 3 give 32.
    float target =
        2.0f * (static_cast<float>(c[4]) - static_cast<float>(c[5])) + 6.0f * static_cast<float>(c[5]);
    // The base grade is 0 to 4 and the time bonus adds 1, so grades run from 0 to 5.
    result.grade = baseGrade(c[3], truncateToInt(target), difficulty) + (result.inTime ? 1 : 0);
    return result;
}

bool SceneProgress::completed(int32_t scene) const {
    return scene >= 0 && static_cast<size_t>(scene) < slots.size() && slots[scene].completed;
}

bool SceneProgress::groupAbove2(int32_t first, int32_t count) const {
    for (int32_t scene = first; scene < first + count; ++scene)
        if (static_cast<size_t>(scene) >= slots.size() || slots[scene].grade <= 2)
            return false;
    return true;
}

void SceneProgress::recordResult(int32_t scene, int32_t grade) {
    if (scene < 0 || scene >= SceneCount || static_cast<size_t>(scene) >= slots.size())
        return;
    Slot& slot = slots[scene];
    // A repeat keeps the best grade: completed with 3, then 2, stays 3; a first completion takes
    // the new grade whatever the slot held.
    slot.grade = slot.completed ? std::max(slot.grade, grade) : grade;
    slot.completed = true;
}

void SceneProgress::storeItems(int32_t scene, const std::array<CarriedItem, 4>& items) {
    if (scene < 0 || scene >= SceneCount || static_cast<size_t>(scene) >= slots.size())
        return;
    slots[scene].items = items;
    slots[scene].itemsStored = true;
}

std::optional<std::array<CarriedItem, 4>> SceneProgress::carriedItems(int32_t scene) const {
    if (std::find(std::begin(carryingScenes), std::end(carryingScenes), scene) == std::end(carryingScenes))
        return std::nullopt;
    if (!completed(scene - 1))
        return std::nullopt;
    // The items are returned whether or not itemsStored is set.
    return slots[scene - 1].items;
}

bool SceneProgress::sceneOpen(int32_t scene) const {
    if (scene < 0 || scene >= SceneCount)
        return false;
    if (unlockAll)
        return true;
    if (scene < StorySceneCount)
        return scene == 0 || completed(scene - 1);
    // Each later scene needs five consecutive scenes graded above 2: scene StorySceneCount + 1
    // needs scenes 5 to 9.
    return groupAbove2(5 * (scene - StorySceneCount), 5);
}

bool SceneProgress::pageOpen(int32_t page) const {
    if (page < 0 || page > 5)
        return false;
    if (page == 0 || unlockAll)
        return true;
    if (page == 5)
        return groupAbove2(0, 5) || groupAbove2(5, 5) || groupAbove2(10, 5) || groupAbove2(15, 5);
    // Pages 1 to 4 need four story scenes each, e.g. page 2 needs scenes 4 to 7 completed.
    for (int32_t scene = 4 * (page - 1); scene < 4 * page; ++scene)
        if (!completed(scene))
            return false;
    return true;
}

int32_t SceneProgress::gradeTotal() const {
    int64_t total = 0; // grades read from a save file are not trusted to be small
    for (int32_t scene = 0; scene < StorySceneCount && static_cast<size_t>(scene) < slots.size(); ++scene)
        total += slots[scene].grade;
    return static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

void SceneProgress::reset() {
    slots.assign(SceneCount, Slot());
    currentScene = 0;
    checkpointScene = -2;
}

int32_t SceneProgress::resumeScene() const {
    if (currentScene == -1)
        return -1;
    int32_t candidate = currentScene;
    // The first scene whose predecessor is not completed decides, unless the current scene is
    // later: with 0 to 4 completed, 5 not, and current 2, the candidate becomes max(2, 5) = 5.
    for (int32_t scene = 1; scene < StorySceneCount; ++scene) {
        if (!unlockAll && !completed(scene - 1)) {
            candidate = std::max(currentScene, scene - 1);
            break;
        }
    }
    // Scene 18 stays until completed, then 19 follows unless 19 is completed too.
    if (candidate != 18)
        return candidate;
    if (!completed(18) && !unlockAll)
        return 18;
    return completed(19) ? 18 : 19;
}

int32_t SceneProgress::nextScene() const {
    // A checkpoint of 0 or more resumes the current scene, as do scenes 19 and 23; -2, which reset
    // sets, starts at 0, and any other negative checkpoint moves on one scene.
    if (checkpointScene >= 0 || currentScene == 19 || currentScene == 23)
        return currentScene;
    if (checkpointScene == -2)
        return 0;
    // A save may hold any scene index; the largest one has no next and stays itself.
    return currentScene == INT32_MAX ? currentScene : currentScene + 1;
}

} // namespace Game
