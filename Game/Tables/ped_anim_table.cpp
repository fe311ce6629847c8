/*
 * Maps clip names to ids and behaviour ids to their first clip and blend time, read from a text
 * file into one process-wide table. A clip belongs to the behaviour whose first clip is the
 * largest one not above the clip's id. blendTime and clipBlendTime use that rule to choose
 * crossfade times. load must run before the lookups give anything but fallbacks.
 */
#include "Game/Tables/ped_anim_table.h"
#include "Engine/paths.h"

#include "Engine/utf8.h"
#include "Game/Script/value.h"

#include <fstream>
#include <sstream>

namespace Game {

PedAnimTable& PedAnimTable::instance() {
    static PedAnimTable table;
    return table;
}

bool PedAnimTable::load(const std::string& path) {
    // Returns before touching the maps, so earlier contents stay.
    if (path.empty()) // no table configured: nothing to open
        return false;
    std::ifstream in(Engine::pathFromUtf8(Engine::nativePath(path)));
    if (!in.is_open())
        return false;
    // Clearing happens only after the file opened, so an unreadable file keeps the old table.
    clips.clear();
    behaviours.clear();
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string keyword;
        fields >> keyword;
        if (keyword == "clip") {
            int id;
            std::string name;
            if (fields >> id >> name)
                clips[Script::toLower(name)] = id;
        } else if (keyword == "behaviour") {
            int id, firstClip;
            float blend;
            // Behaviours must come in id order: only the next id is taken.
            if (fields >> id >> firstClip >> blend && id >= 0 && static_cast<size_t>(id) == behaviours.size())
                behaviours.push_back({firstClip, blend});
        }
    }
    return !clips.empty() && !behaviours.empty();
}

int PedAnimTable::clipId(const std::string& name) const {
    auto it = clips.find(Script::toLower(name));
    return it == clips.end() ? -1 : it->second;
}

int PedAnimTable::behaviourOfClip(int clip) const {
    // The behaviour with the largest first clip not above `clip`; on a tie the lower index.
    int best = -1;
    for (size_t i = 0; i < behaviours.size(); ++i) {
        const int first = behaviours[i].firstClip;
        if (first <= clip && (best < 0 || first > behaviours[best].firstClip))
            best = static_cast<int>(i);
    }
    return best;
}

int PedAnimTable::behaviourOf(const std::string& name) const {
    const int clip = clipId(name);
    return clip < 0 ? -1 : behaviourOfClip(clip);
}

float PedAnimTable::blendTime(const std::string& from, const std::string& to, float fallback) const {
    const int target = clipId(to);
    // An unknown target, or no behaviours at all, falls back.
    if (target < 0 || behaviours.empty())
        return fallback;
    const int targetBehaviour = behaviourOfClip(target);
    if (targetBehaviour < 0)
        return fallback;
    const float blend = behaviours[targetBehaviour].blend;
    if (from.empty())
        return blend;
    const int source = clipId(from);
    if (source < 0)
        return blend;
    // A crossfade that stays within one behaviour uses the caller's time.
    return behaviourOfClip(source) == targetBehaviour ? fallback : blend;
}

float PedAnimTable::clipBlendTime(const std::string& name, float fallback) const {
    const int behaviour = behaviourOf(name);
    return behaviour < 0 ? fallback : behaviours[behaviour].blend;
}

} // namespace Game
