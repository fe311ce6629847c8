#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace Game {

// Ped animation clips by name and the behaviours that own runs of consecutive clip ids, read from
// the ped_anims.txt that start-up writes. Gives the blend time of a crossfade between two clips.
class PedAnimTable {
public:
    struct Behaviour {
        int firstClip = 0;
        float blend = 0.0f; // seconds, for a crossfade into the behaviour
    };

    std::unordered_map<std::string, int> clips; // lower-cased name -> clip id
    std::vector<Behaviour> behaviours;          // index = behaviour id

    static PedAnimTable& instance();

    // Replaces the contents with the file's; true when it held at least one clip and one behaviour.
    // A file that cannot be opened leaves the table as it was.
    bool load(const std::string& path);

    int clipId(const std::string& name) const;
    int behaviourOf(const std::string& name) const;
    // Within one behaviour the caller's fallback; into another behaviour that behaviour's time.
    float blendTime(const std::string& from, const std::string& to, float fallback) const;
    float clipBlendTime(const std::string& name, float fallback) const;

private:
    int behaviourOfClip(int clip) const;
};

} // namespace Game
