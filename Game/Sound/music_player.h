#pragma once

#include "Assets/ima_adpcm.h"
#include "Assets/read_file.h"
#include "Game/Saves/session_start.h"
#include "Game/Sound/script_audio.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Audio {
class AudioEngine;
}

namespace Game {

// The music table's number of a level name (case-insensitive), 1..24; 0 for a level without music.
uint32_t musicLevelNumber(const std::string& levelName);

// Plays a level's music: four alert-state stems cross-faded by the hunters' alert state, four
// ambience channels placed and faded by the level's ambience rules, a death stinger and a
// level-complete piece. Levels are 0..127; a voice plays at level / 127.
class MusicPlayer {
public:
    struct Stem {
        Assets::PcmSamples pcm; // interleaved when stereo
        bool stereo = true;
        int32_t sampleRate = 22050;
        int32_t voice = -1;
        float level = 0.0f;
        float target = 0.0f;
        float rate = 0.0f; // level units per second
    };
    static constexpr size_t kStinger = 8;
    static constexpr size_t kLevelComplete = 9;

    // "audio/PC/MUSIC/<folder>/<prefix>_<letter>.RIB"; empty for a level without music.
    static std::string stemPath(const std::string& levelName, char letter);
    // The file's bytes; empty when it cannot be opened.
    static Assets::FileBytes readStemFile(const std::string& path);
    // Fills `stem` from a two-channel file; a missing file leaves it as it was.
    void loadStem(const std::string& gameRoot, const std::string& levelName, Stem& stem, char letter,
                  uint32_t blockSize, int32_t sampleRate);
    // Reads the level's music (`gameRoot` ends in a separator); true when the file held a frame.
    bool load(const std::string& gameRoot, const SessionStart& setup);

    void start(Audio::AudioEngine& audio);
    void update(Audio::AudioEngine& audio, float dt, bool searching, bool chasing, float nearest,
                const AmbienceCommands& ambience);
    // The player died: the music fades out under the stinger; later updates only finish fades.
    void finish(Audio::AudioEngine& audio);
    // The caller has stopped every voice: forget them and play the level-complete piece.
    void reset(Audio::AudioEngine& audio);
    void stop(Audio::AudioEngine& audio);

    void playStem(Audio::AudioEngine& audio, Stem& stem, bool loop, float level, bool positional);
    static void fadeStem(Stem& stem, float target, float duration);

    std::array<Stem, 10> stems{};
    bool placedPair = false; // stems 6 and 7 are two placed mono channels, else stem 6 is stereo
    int32_t state = -1;      // alert state 0..3; -1 until the first update after `start`
    float searchHold = 0.0f;
    float chaseHold = 0.0f;
    bool finished = false;
};

} // namespace Game
