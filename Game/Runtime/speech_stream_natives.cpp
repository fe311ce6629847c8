// The natives of the director's and the hunters' speech, the script audio slots' completion and the
// scripted sound stream. They only record requests; the session plays them.
#include "Game/Runtime/hunter_voices.h"
#include "Game/Runtime/level_runtime.h"
#include "Game/Runtime/runtime_natives.h"
#include "Game/Script/native_call.h"
#include "Game/Script/value.h"

#include <array>
#include <cstdint>
#include <limits>

namespace Game {

namespace {

using Script::NativeCall;
using Script::Value;

constexpr int64_t kFirstStream = 73;
constexpr int64_t kLastStream = 86;
constexpr int64_t kLoudestClip = 127;

// The scripted streams 73 to 86 below "audio/PC/SCRIPTED/". Which files of the base game's data
// streams 76 and 77 name is not known here: they keep placeholder names in a folder of their own.
constexpr std::array<const char*, kLastStream - kFirstStream + 1> kStreamNames = {
    "TRAIN/TRAIN1",    "TRAIN/TRAIN2",    "TRAIN/TRAIN3",  "STREAM76/STREAM76", "STREAM76/STREAM77",
    "CRAPPER/CRAPPER", "GASPOUR/GASPOUR", "JOURNO/JOURNO", "PORN/PORN",         "DIRECT/DIRECT",
    "DDEATH/DDEATH",   "DDOOR/DDOOR",     "PDOOR/PDOOR",   "MALLTV/MALLTV",
};

// An integer argument kept to its low 32 bits, as the base game stores ids.
int32_t low32(const Value& value) {
    return static_cast<int32_t>(static_cast<uint32_t>(intArg(value)));
}

// The stream's file below the game root; empty for a number without a stream.
std::string scriptedStreamPath(int64_t number) {
    if (number < kFirstStream || number > kLastStream)
        return {};
    return std::string("audio/PC/SCRIPTED/") + kStreamNames[size_t(number - kFirstStream)] + ".RIB";
}

} // namespace

int32_t LevelRuntime::playHunterSpeech(const std::string& name, int64_t voice, int64_t id) {
    // An id beyond 32 bits names no specific speech.
    const bool idFits =
        id >= std::numeric_limits<int32_t>::min() && id <= std::numeric_limits<int32_t>::max();
    const int slot = idFits ? hunterSpeech.specificSlot(int(id)) : -1;
    Hunter* speaker = nullptr;
    for (const std::unique_ptr<Hunter>& hunter : hunters)
        if (hunter->name == name && hunter->state != HunterState::Dead) {
            speaker = hunter.get();
            break;
        }
    if (!speaker || hunterSpeech.voiceIndex(speaker->voice) != voice || voice < 0 || slot < 0 ||
        !speaker->speechEnabled)
        return -1;
    const HunterSpeech::Pick pick = hunterSpeech.pickLine(int(voice), slot, clock, random);
    if (!pick.found)
        return -1;
    queueSound(pick.name, speaker->feet() + Math::Vector3{0.0f, kMouthHeight, 0.0f}, kSpeechPriority, true,
               kSpeechRange);
    return 1;
}

void LevelRuntime::bindSpeechStreamNatives() {
    scripts.registerNative("playdirectorspeech", [this](NativeCall& call) {
        directorSpeechQueue.push_back(low32(call.arg(1)));
        directorSpeechPlaying = true;
        return Value::nil();
    });
    scripts.registerNative("isdirectorspeechplaying",
                           [this](NativeCall&) { return Value::fromBoolean(directorSpeechPlaying); });
    scripts.registerNative("setdirectorspeechtime", [this](NativeCall& call) {
        captionTime = float(intArg(call.arg(0))) / 1000.0f;
        return Value::nil();
    });
    scripts.registerNative("playhunterspeech", [this](NativeCall& call) {
        return Value::fromInteger(
            playHunterSpeech(call.argName(0), intArg(call.arg(1)), intArg(call.arg(2))));
    });
    // Any timed message counts: a subtitle or a caption is what the player hears as speech.
    scripts.registerNative("ishunterspeechplaying", [this](NativeCall&) {
        return Value::fromBoolean(screenMessages.messageRemaining > 0.0f);
    });
    scripts.registerNative("isscriptaudioslotcompleted", [this](NativeCall& call) {
        const int64_t slot = intArg(call.arg(0));
        if (slot < 0 || slot >= int64_t(audioSlotEnds.size()))
            return Value::fromBoolean(true);
        return Value::fromBoolean(clock >= audioSlotEnds[size_t(slot)]);
    });
    scripts.registerNative("loadfrontendaudiostream", [this](NativeCall& call) {
        const int64_t number = intArg(call.arg(0));
        std::string path = scriptedStreamPath(number);
        if (path.empty())
            return Value::fromInteger(0);
        if (number != frontEndStreamNumber) {
            frontEndStreamNumber = int32_t(number);
            frontEndStreamPath = std::move(path);
            frontEndStreamVolume = -1;
        }
        return Value::fromInteger(1);
    });
    scripts.registerNative("playfrontendaudiostreamoneshot", [this](NativeCall& call) {
        const int64_t clip = intArg(call.arg(0));
        if (frontEndStreamNumber < 0 || clip < 0 || clip > kLoudestClip)
            return Value::fromInteger(0);
        frontEndStreamVolume = int32_t(clip);
        return Value::fromInteger(1);
    });
}

} // namespace Game
