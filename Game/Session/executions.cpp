/*
 * Maps weapon codes to execution slots, clip names and sound paths, reads execution camera tracks
 * from record blocks and places them around the player, and paces the director's execution
 * prompts. clipSet is the entry point for one execution: it takes the slot from weaponSlot, the
 * clip stem from weaponName and the sound from soundPath. cameraAt reads the tracks that
 * loadCameraTracks builds. An ExecutionPromptPlan is made once by forScene, then update is called
 * every frame. parseAutoExecute turns the test hook's text into a request.
 */
#include "Game/Session/executions.h"

#include "Game/Session/session_presses.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace Game::Executions {

namespace {

// Indexed by the slot weaponSlot returns, so the order must match slots 0..13 there.
constexpr std::array<const char*, 14> kSlotNames{
    "Bag",    "Knife",     "Crowbar", "Bat",      "Sickle",       "Wire",        "Cleaver",
    "IceAxe", "BlackJack", "Hammer",  "Chainsaw", "Shard_Dorura", "Wire_Dorura", "Spike_Dorura"};

// A numbered family appends a digit for the level; an unnumbered one always gives the same file
// name.
struct SoundFamily {
    const char* folder;
    const char* prefix;
    bool numbered;
};

// The recorded sounds of the weapon codes; null folder: none.
SoundFamily soundFamily(int32_t code) {
    switch (code) {
    case 18:
    case 19:
        return {"SHARD", "SHARD", true};
    case 24:
    case 32:
        return {"CLEAVER", "CLEAVE", true};
    case 26:
        return {"CROWBAR", "CROW", true};
    case 27:
        return {"SICKLE", "SICKLE", true};
    case 28:
    case 33:
        return {"JACK", "JACK", true};
    case 30:
    case 31:
        return {"AXE", "AXE", true};
    case 34:
    case 35:
    case 38:
        return {"BASEBALL", "BBAT", true};
    case 58:
        return {"BAG", "BAG", true};
    case 90:
        return {"WIRE", "WIRE", true};
    case 97:
        return {"HAMMER", "HAMMER", true};
    case 108:
        return {"CHAINSAW", "CHAIN", true};
    case 92:
    case 96:
        return {"PSPIKE", "PSPIKE", false};
    case 94:
        return {"PSHARD", "PSHARD", false};
    default:
        return {nullptr, nullptr, false};
    }
}

// Compares case-insensitively; an empty candidate list always gives false.
bool isOneOf(const std::string& name, std::initializer_list<const char*> names) {
    for (const char* candidate : names)
        if (Assets::iequals(name, candidate))
            return true;
    return false;
}

// A field that is missing or does not read as a number counts as 0.
float fieldOrZero(const Assets::RecordFile::Line& line, size_t index) {
    return line.size() > index ? Assets::parseFloatField(line[index]).value_or(0.0f) : 0.0f;
}

} // namespace

// Several codes can share a slot. Code 95 gets slot 12, but soundFamily has no case for it, so its
// sound path is empty.
int32_t weaponSlot(int32_t code) {
    switch (code) {
    case 58:
        return 0;
    case 18:
    case 19:
        return 1;
    case 26:
        return 2;
    case 34:
    case 35:
    case 38:
        return 3;
    case 27:
        return 4;
    case 90:
        return 5;
    case 24:
    case 32:
        return 6;
    case 30:
    case 31:
        return 7;
    case 28:
    case 33:
        return 8;
    case 97:
        return 9;
    case 108:
        return 10;
    case 94:
        return 11;
    case 95:
        return 12;
    case 92:
    case 96:
        return 13;
    default:
        return -1;
    }
}

// Slots outside 0..13, including -1 from weaponSlot, give an empty stem.
std::string weaponName(int32_t slot) {
    return slot >= 0 && slot < static_cast<int32_t>(kSlotNames.size()) ? kSlotNames[static_cast<size_t>(slot)]
                                                                       : "";
}

ExecutionSet clipSet(const EntityType& weapon, int32_t level, const std::string& levelName,
                     const std::string& victimModel) {
    // The victim model overrides the requested level. "Ram_Bod1" forces level 2 and the "Rarazov"
    // stem; the three other listed models force level 1.
    const bool rarazov = Assets::iequals(victimModel, "Ram_Bod1");
    if (rarazov)
        level = 2;
    else if (isOneOf(victimModel, {"Pig_BodF1", "Sw_Bod", "Sw_Bod_Gore"}))
        level = 1;
    const int32_t slot = weaponSlot(weapon.number);
    const EntityType::Execution* entry = weapon.executionSet(level);
    // A weapon with no entry at this level, or a code with no slot, yields a default set with
    // level 0.
    if (!entry || slot < 0)
        return {};
    ExecutionSet set;
    set.level = level;
    set.entry = entry;
    // Only slots 0..10 with a victim other than "Ram_Bod1" get the level digit and a death clip.
    // For example, slot 1 at level 3 gives "Knife_Sneak_Attack3", "Damage_Knife_Sneak_Attack3" and
    // "Die_Knife_Sneak_Attack3". Slots 11..13 get no digit and no death clip.
    const bool numbered = slot <= 10 && !rarazov;
    set.playerClip = (rarazov ? std::string("Rarazov") : weaponName(slot)) + "_Sneak_Attack";
    if (numbered)
        set.playerClip += std::to_string(level);
    set.victimDamageClip = "Damage_" + set.playerClip;
    if (numbered)
        set.victimDeathClip = "Die_" + set.playerClip;
    set.soundPath = soundPath(weapon.number, level, levelName);
    return set;
}

std::string soundPath(int32_t code, int32_t level, const std::string& levelName) {
    const SoundFamily family = soundFamily(code);
    if (!family.folder)
        return "";
    std::string path = std::string(family.folder) + "/" + family.prefix;
    if (family.numbered) {
        // Numbered families accept only levels 2..4, written as digits 1..3. For example, code 26
        // at level 3 in "Attic" gives "CROWBAR/CROW2B.RIB". Unnumbered families ignore the level.
        if (level < 2 || level > 4)
            return "";
        path += std::to_string(level - 1);
    }
    // The three listed level names choose variant "B"; every other name chooses "A".
    path += isOneOf(levelName, {"Estate_Ext", "Mansion_Int", "Attic"}) ? "B" : "A";
    return path + ".RIB";
}

std::vector<ExecutionCameraTrack> loadCameraTracks(const Assets::RecordFile::Record& block) {
    // Starts with one open track. Each "VECPAIR@" line closes the current track and opens a new
    // one, and a trailing empty track is dropped. Lines with fewer than 8 fields or another key
    // are skipped.
    std::vector<ExecutionCameraTrack> tracks(1);
    for (const Assets::RecordFile::Line& line : block.lines) {
        if (line.size() < 8)
            continue;
        const bool closes = Assets::iequals(line[0], "VECPAIR@");
        if (!closes && !Assets::iequals(line[0], "VECPAIR"))
            continue;
        ExecutionCameraTrack::Segment segment;
        const std::optional<float> duration = Assets::parseFloatField(line[1]);
        // A duration that is unreadable or at most 0.05 s becomes 0.05 s, so every segment has
        // positive length.
        segment.duration = duration && *duration > 0.05f ? *duration : 0.05f;
        segment.eye = {fieldOrZero(line, 2), fieldOrZero(line, 3), fieldOrZero(line, 4)};
        segment.target = {fieldOrZero(line, 5), fieldOrZero(line, 6), fieldOrZero(line, 7)};
        segment.extra = fieldOrZero(line, 9);
        tracks.back().segments.push_back(segment);
        if (closes)
            tracks.emplace_back();
    }
    if (tracks.back().segments.empty())
        tracks.pop_back();
    return tracks;
}

CameraPose cameraAt(const ExecutionCameraTrack& track, float time, const Math::Vector3& position, float yaw) {
    CameraPose pose;
    if (track.segments.empty())
        return pose;
    // Picks the first segment whose running end exceeds the time, else the last one. With
    // durations 1 and 2, time 0.5 gives segment 0, time 1.5 gives segment 1, and time 5 also gives
    // segment 1.
    int32_t index = static_cast<int32_t>(track.segments.size()) - 1;
    float end = 0.0f;
    for (size_t i = 0; i < track.segments.size(); ++i) {
        end += track.segments[i].duration;
        if (end > time) {
            index = static_cast<int32_t>(i);
            break;
        }
    }
    const ExecutionCameraTrack::Segment& segment = track.segments[static_cast<size_t>(index)];
    // Yaw 0 gives forward (0,0,-1) and right (1,0,0). An offset's x goes along right, y along
    // forward and z straight up.
    const Math::Vector3 forward{-std::sin(yaw), 0.0f, -std::cos(yaw)};
    const Math::Vector3 right{std::cos(yaw), 0.0f, -std::sin(yaw)};
    const auto place = [&](const Math::Vector3& offset) {
        return position + right * offset.x + forward * offset.y + Math::Vector3{0.0f, offset.z, 0.0f};
    };
    pose.eye = place(segment.eye);
    pose.target = place(segment.target);
    pose.segment = index;
    return pose;
}

int32_t levelForHold(const ExecutionHold& hold, const EntityType& weapon) {
    return executionLevelForHold(hold, weapon);
}

std::string levelName(const EntityType& weapon, int32_t level) {
    const ItemGlow& glow = weapon.glow;
    // A weapon with enabled glow of exactly (0,80,0) always gives the very low name. Otherwise
    // levels up to 2 are very low, 3 is low, and anything higher is medium.
    const bool beltLeftGlow = glow.enabled && glow.red == 0 && glow.green == 80 && glow.blue == 0;
    if (level <= 2 || beltLeftGlow)
        return "EXECUTION_VERY_LOW";
    return level == 3 ? "EXECUTION_LOW" : "EXECUTION_MEDIUM";
}

} // namespace Game::Executions

namespace Game {

// The text must start with an integer, or the level stays 0. A '!' anywhere sets nearestIfNone.
// Seconds after an '@' that follows the level become notBefore, but only when they read as a
// finite number. For example, "3!@12.5" gives level 3, nearest, not before 12.5.
AutoExecuteRequest parseAutoExecute(const char* text) {
    AutoExecuteRequest request;
    if (!text)
        return request;
    const char* end = text + std::strlen(text);
    int32_t level = 0;
    const auto [afterLevel, error] = std::from_chars(text, end, level);
    if (error != std::errc())
        return request;
    request.level = level;
    request.nearestIfNone = std::strchr(text, '!') != nullptr;
    if (const char* at = std::strchr(afterLevel, '@')) {
        double seconds = 0.0;
        const auto [after, secondsError] = std::from_chars(at + 1, end, seconds);
        (void)after;
        if (secondsError == std::errc() && std::isfinite(seconds))
            request.notBefore = seconds;
    }
    return request;
}

// The budget is how far the threshold moves after each prompt. Scene 0 prompts at opportunities 1,
// 2, 3 and so on up to 20 prompts; scene 1 at 1, 3, 5; scene 2 at 1, 4, 7. Other scenes keep limit
// 0 and never prompt.
ExecutionPromptPlan ExecutionPromptPlan::forScene(int32_t sceneIndex) {
    ExecutionPromptPlan plan;
    switch (sceneIndex) {
    case 0:
        plan.budget = 1, plan.limit = 20;
        break;
    case 1:
        plan.budget = 2, plan.limit = 10;
        break;
    case 2:
        plan.budget = 3, plan.limit = 5;
        break;
    default:
        break;
    }
    return plan;
}

// The time without a candidate grows every frame, but a prompt can only come on a frame where a
// candidate appears. Losing the candidate resets that time to 0, so a new candidate counts only
// after at least 10 s without one. The initial 1e9 lets the first candidate count.
bool ExecutionPromptPlan::update(float dt, bool hasCandidate, bool directorBusy) {
    if (!hasCandidate)
        timeWithoutCandidate += dt;
    // At the limit the candidate state is still tracked, so no stale edge fires later.
    if (limit == 0 || promptsGiven >= limit) {
        hadCandidate = hasCandidate;
        return false;
    }
    if (hasCandidate == hadCandidate)
        return false;
    hadCandidate = hasCandidate;
    if (!hasCandidate) {
        spoiled = false;
        timeWithoutCandidate = 0.0f;
        return false;
    }
    if (spoiled)
        return false;
    if (directorBusy || timeWithoutCandidate < 10.0f) {
        spoiled = true;
        return false;
    }
    // Only appearances that pass the checks above count as opportunities.
    if (++opportunities < nextThreshold)
        return false;
    nextThreshold += budget;
    ++promptsGiven;
    return true;
}

} // namespace Game
