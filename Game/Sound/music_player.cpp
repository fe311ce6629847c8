/*
 * Plays a level's music from stems. load maps the level name to a table row and decodes the
 * 12-channel _M file into eight stems, plus the optional _D stinger and _L level-complete files.
 * start begins each loaded stem looping at level 0. update picks one of the four intensity stems
 * from the search and chase state and applies ambience commands to the stems from 4 on. It then
 * moves every stem's level toward its target at its rate and sets the voice gain to level / 127.
 * finish fades the loops out and brings the stinger in.
 */
#include "Game/Sound/music_player.h"

#include "Assets/ima_adpcm.h"
#include "Assets/read_file.h"
#include "Audio/audio_engine.h"
#include "Game/Script/value.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <iterator>
#include <sstream>

namespace Game {

namespace {

struct MusicRow {
    const char* level;
    const char* file; // folder and prefix
};

constexpr MusicRow kMusicTable[] = {
    {"jury_turf", "JURY_TUR/JURY_T"},
    {"derelict", "DERELICT/DERELI"},
    {"der2", "DERELIC2/DEREL2"},
    {"scrap", "SCRAP/SCRAP"},
    {"scrap2", "SCRAP2/SCRAP2"},
    {"zoo", "ZOO/ZOO"},
    {"zoo2", "ZOO2/ZOO2"},
    {"mall", "MALL/MALL"},
    {"church2", "CHURCH2/CHURC2"},
    {"pharm_wks", "PHARM_WK/PHARM"},
    {"asylum", "ASYLUM/ASYLUM"},
    {"cellblock", "CELLBLOC/CELLBL"},
    {"prison", "PRISON/PRISON"},
    {"rarazov", "RARAZOV/RAMIRE"},
    {"journo_streets", "JOURNO_S/JOURNO"},
    {"subway", "SUBWAY/SUBWAY"},
    {"trainyard", "TRAINYAR/TRAINY"},
    {"estate_ext", "ESTATE_E/ESTATE"},
    {"mansion_int", "MANSION_/MANSIO"},
    {"attic", "ATTIC/ATTIC"},
    {"bonus1", "DERELIC2/DEREL2"},
    {"bonus3", "JURY_TUR/JURY_T"},
    {"bonus2", "ZOO2/ZOO2"},
    {"weasel", "WEASEL/WEASEL"},
};

constexpr uint32_t kChannels = 12;
constexpr int32_t kRate = 22050;
constexpr float kAlertLevel = 50.0f;
constexpr float kStingerLevel = 45.0f;
constexpr float kCompleteLevel = 50.0f;
constexpr float kMusicHoldSeconds = 3.0000002f;
constexpr float kRiseSeconds = 0.33333334f;
constexpr float kFallSeconds = 5.0000005f;
constexpr float kFirstSeconds = 1.6666667f;

// Levels whose last two ambience channels are placed one by one.
bool placesPair(uint32_t number) {
    return number == 5 || number == 11 || number == 15;
}

} // namespace

uint32_t musicLevelNumber(const std::string& levelName) {
    const std::string key = Script::toLower(levelName);
    for (size_t i = 0; i < std::size(kMusicTable); ++i)
        if (key == kMusicTable[i].level)
            return static_cast<uint32_t>(i + 1);
    return 0;
}

std::string MusicPlayer::stemPath(const std::string& levelName, char letter) {
    const uint32_t number = musicLevelNumber(levelName);
    if (number == 0)
        return {};
    // For "zoo" and 'M' this gives "audio/PC/MUSIC/ZOO/ZOO_M.RIB", relative to the game root.
    return std::string("audio/PC/MUSIC/") + kMusicTable[number - 1].file + "_" + letter + ".RIB";
}

Assets::FileBytes MusicPlayer::readStemFile(const std::string& path) {
    Assets::FileBytesResult read = Assets::readFileBytes(path);
    return read ? std::move(read.value()) : Assets::FileBytes();
}

void MusicPlayer::loadStem(const std::string& gameRoot, const std::string& levelName, Stem& stem, char letter,
                           uint32_t blockSize, int32_t sampleRate) {
    const Assets::FileBytes bytes = readStemFile(gameRoot + stemPath(levelName, letter));
    if (bytes.empty())
        return;
    // A missing file leaves the stem as it was, so a stem that was never loaded stays empty and
    // playStem skips it.
    stem.pcm = Assets::decodeImaAdpcmChannels(bytes, 2, blockSize, 0, 2);
    stem.stereo = true;
    stem.sampleRate = sampleRate;
}

bool MusicPlayer::load(const std::string& gameRoot, const SessionStart& setup) {
    const std::string path = stemPath(setup.level, 'M');
    if (path.empty())
        return false;
    Assets::FileBytes bytes = readStemFile(gameRoot + path);
    if (bytes.empty()) {
        std::cerr << "music: cannot read " << path << "\n";
        return false;
    }
    // Each stem decodes only its own channels, straight into its buffer.
    const auto decodeStem = [&bytes](Stem& stem, uint32_t channel, bool pair) {
        // Stems 0 to 3 take channel pairs 0-1, 2-3, 4-5 and 6-7, stems 4 and 5 the single channels
        // 8 and 9, and stem 6 channel 10 alone or 10-11 as a pair.
        stem.pcm = Assets::decodeImaAdpcmChannels(bytes, kChannels, 512, channel, pair ? 2 : 1);
        stem.stereo = pair;
        stem.sampleRate = kRate;
    };
    for (uint32_t i = 0; i < 4; ++i)
        decodeStem(stems[i], 2 * i, true);
    for (uint32_t i = 4; i < 6; ++i)
        decodeStem(stems[i], i + 4, false);
    // On placed-pair levels, channels 10 and 11 become two mono stems so that each can have its
    // own position; otherwise stem 7 stays empty and plays nothing.
    placedPair = placesPair(musicLevelNumber(setup.level));
    decodeStem(stems[6], 10, !placedPair);
    if (placedPair)
        decodeStem(stems[7], 11, false);
    else
        stems[7].pcm.clear();
    bytes = {};
    // The frame count of the first stereo stem; load succeeds only when this stem decoded
    // something.
    const size_t frames = stems[0].pcm.size() / 2;
    stems[7].stereo = false;
    stems[7].sampleRate = kRate;

    loadStem(gameRoot, setup.level, stems[kStinger], 'D', 1024, 44100);
    loadStem(gameRoot, setup.level, stems[kLevelComplete], 'L', 512, kRate);

    std::ostringstream line;
    line << "music: " << path << " " << static_cast<double>(frames) / kRate << " s, 4 stems, 8, 9, "
         << (placedPair ? "10, 11 placed" : "10 / 11") << "; _D "
         << static_cast<double>(stems[kStinger].pcm.size() / 2) / 44100 << " s, _L "
         << static_cast<double>(stems[kLevelComplete].pcm.size() / 2) / kRate << " s\n";
    std::cerr << line.str();
    return frames > 0;
}

void MusicPlayer::playStem(Audio::AudioEngine& audio, Stem& stem, bool loop, float level, bool positional) {
    if (stem.pcm.empty())
        return;
    if (stem.voice >= 0)
        audio.stopVoice(static_cast<uint32_t>(stem.voice));
    Audio::SoundRequest request;
    request.data = reinterpret_cast<const uint8_t*>(stem.pcm.data());
    request.size = stem.pcm.size() * sizeof(int16_t);
    request.format = stem.stereo ? 2 : 1;
    request.sampleRate = stem.sampleRate;
    request.priority = 1.0f;
    request.loop = loop;
    request.position = {};
    // Levels run on a 0..127 scale: level 50 plays at a gain of about 0.39.
    request.gain = level / 127.0f;
    request.positional = positional;
    request.pan = -1.0f;
    request.maxDistance = 1000.0f;
    request.category = 1;
    stem.voice = audio.play(request);
    stem.level = level;
    stem.target = level;
    stem.rate = 0.0f;
}

void MusicPlayer::fadeStem(Stem& stem, float target, float duration) {
    stem.target = target;
    // The rate is in level units per second: going from 0 to 50 over a third of a second gives 150
    // per second, and the 0.001 floor keeps the divisor above zero.
    stem.rate = std::fabs(target - stem.level) / std::max(0.001f, duration);
}

void MusicPlayer::start(Audio::AudioEngine& audio) {
    for (size_t i = 0; i < 4; ++i)
        playStem(audio, stems[i], true, 0.0f, false);
    playStem(audio, stems[4], true, 0.0f, true);
    playStem(audio, stems[5], true, 0.0f, true);
    playStem(audio, stems[6], true, 0.0f, placedPair);
    if (placedPair)
        playStem(audio, stems[7], true, 0.0f, true);
    state = -1;
    finished = false;
    // With state -1, dt 0 and no hold left, this call fades stem 0 toward 50 over kFirstSeconds,
    // at 30 per second, without moving any level yet.
    update(audio, 0.0f, false, false, 1e9f, AmbienceCommands{});
}

void MusicPlayer::update(Audio::AudioEngine& audio, float dt, bool searching, bool chasing, float nearest,
                         const AmbienceCommands& ambience) {
    if (!finished) {
        // An active flag refills its hold to 3 s; once the flag clears, the hold runs down by dt,
        // so the music stays up for 3 s after searching or chasing ends.
        const float search = searching ? kMusicHoldSeconds : searchHold;
        const float chase = chasing ? kMusicHoldSeconds : chaseHold;
        int32_t next = 0;
        // Chasing wins over searching: stem 3 when the nearest is under 4, otherwise stem 2;
        // searching alone gives 1 and neither gives 0.
        if (chase > 0.0f)
            next = nearest < 4.0f ? 3 : 2;
        else if (search > 0.0f)
            next = 1;
        searchHold = std::max(search - dt, 0.0f);
        chaseHold = std::max(chase - dt, 0.0f);
        if (next != state) {
            // A change from 0 to 2 is a rise, so all four stems take a third of a second: stem 2
            // rises and stem 0 falls at 150 per second.
            const float duration = state < 0 ? kFirstSeconds : (next > state ? kRiseSeconds : kFallSeconds);
            for (int32_t k = 0; k < 4; ++k)
                fadeStem(stems[size_t(k)], k == next ? kAlertLevel : 0.0f, duration);
            state = next;
        }
        for (size_t k = 0; k < ambience.size(); ++k) {
            const AmbienceCommand& command = ambience[k];
            Stem& stem = stems[4 + k];
            // Command k drives stem 4 + k; the fourth command is ignored unless the level places
            // its pair, because stem 7 is empty otherwise.
            if (k == 3 && !placedPair)
                continue;
            if (command.setLevel) {
                stem.target = static_cast<float>(command.level);
                stem.rate = command.rate > 0.0f
                                ? command.rate
                                : std::fabs(stem.target - stem.level) / std::max(0.001f, command.duration);
            }
            // Only mono positional voices are moved: stems 4 and 5 always, and stems 6 and 7 on
            // placed-pair levels.
            if (command.setPosition && stem.voice >= 0 && (k < 2 || placedPair))
                audio.setVoicePosition(static_cast<uint32_t>(stem.voice), command.position);
        }
    }
    // This loop runs after finish too, so the fades set there keep moving: level 50, target 0,
    // rate 10 and dt 0.5 give 45.
    for (Stem& stem : stems) {
        const float step = stem.rate * dt;
        if (stem.target > stem.level)
            stem.level = std::min(stem.level + step, stem.target);
        else
            stem.level = std::max(stem.level - step, stem.target);
        if (stem.voice >= 0)
            audio.setVoiceGain(static_cast<uint32_t>(stem.voice), stem.level / 127.0f);
    }
}

void MusicPlayer::finish(Audio::AudioEngine& audio) {
    if (finished)
        return;
    finished = true;
    for (size_t i = 0; i < 4; ++i) {
        stems[i].target = 0.0f;
        // A rate equal to the level fades the intensity stems out in 1 s, and the ambience stems
        // below fade out in 3 s.
        stems[i].rate = std::fabs(stems[i].level);
    }
    for (size_t i = 4; i < 8; ++i) {
        stems[i].target = 0.0f;
        stems[i].rate = std::fabs(stems[i].level) / 3.0f;
    }
    Stem& stinger = stems[kStinger];
    if (!stinger.pcm.empty()) {
        // The stinger starts silent and rises at 45 per second, so it reaches its level in 1 s.
        playStem(audio, stinger, false, 0.0f, false);
        stinger.target = kStingerLevel;
        stinger.rate = kStingerLevel;
    } else {
        stinger.target = kStingerLevel;
        stinger.rate = std::fabs(kStingerLevel - stinger.level);
    }
}

void MusicPlayer::reset(Audio::AudioEngine& audio) {
    // Voice handles are dropped without stopping the voices, so stop will not reach them; the
    // level-complete stem then plays once at level 50.
    for (Stem& stem : stems)
        stem.voice = -1;
    if (!stems[kLevelComplete].pcm.empty())
        playStem(audio, stems[kLevelComplete], false, kCompleteLevel, false);
}

void MusicPlayer::stop(Audio::AudioEngine& audio) {
    for (Stem& stem : stems)
        if (stem.voice >= 0) {
            audio.stopVoice(static_cast<uint32_t>(stem.voice));
            stem.voice = -1;
        }
}

} // namespace Game
