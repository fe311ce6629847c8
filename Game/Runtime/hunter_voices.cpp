// The hunters' voices: a voice from the numbered "voice_..." script constants, and named lines said in it.
#include "Game/Runtime/hunter_voices.h"

#include "Game/Runtime/level_runtime.h"
#include "Game/Runtime/runtime_natives.h"
#include "Game/Script/native_call.h"
#include "Game/Script/value.h"

#include <algorithm>
#include <vector>

namespace Game {

namespace {

using Script::NativeCall;
using Script::Value;
using Script::ValueKind;

// The group's name as spelled in voice constants, and the letter its samples use.
struct VoiceGroup {
    const char* name;
    char letter;
};

// In the order they are tried.
constexpr VoiceGroup kVoiceGroups[] = {
    {"bunny", 'B'},      {"cerberus", 'C'}, {"hooded", 'H'}, {"innocent", 'I'},
    {"journalist", 'J'}, {"skinz", 'K'},    {"monkey", 'M'}, {"police", 'P'},
    {"rarazov", 'R'},    {"smiley", 'S'},   {"dorura", 'X'},
};

constexpr std::string_view kVoicePrefix = "voice_";
constexpr std::string_view kVoiceWord = "voice";

} // namespace

std::string voicePrefixOfConstant(const std::string& name) {
    std::string prefix;
    if (name.size() <= kVoicePrefix.size() || !name.starts_with(kVoicePrefix))
        return prefix;
    // The loop does not stop at a match, so a later group would override an earlier one; none of
    // these names begins with another, so at most one group can match.
    for (const VoiceGroup& group : kVoiceGroups) {
        const std::string start = std::string(kVoicePrefix) + group.name;
        if (!name.starts_with(start))
            continue;
        const std::string rest = name.substr(start.size());
        const size_t word = rest.find(kVoiceWord);
        // The rest needs at least two characters and must contain "voice", whose first occurrence
        // splits it: voice_police3voice1 leaves 3voice1 and yields SFX_P3V1_.
        if (rest.size() < 2 || word == std::string::npos)
            continue;
        prefix = std::string("SFX_") + group.letter + rest.substr(0, word) + "V" +
                 rest.substr(word + kVoiceWord.size()) + "_";
    }
    return prefix;
}

std::string voiceOfNumber(const Script::ConstantTable& constants, int64_t number) {
    // The table keeps no order: walk the names in byte order, so the greatest matching name wins.
    std::vector<const std::string*> names;
    for (const auto& [name, value] : constants)
        if (value == number)
            names.push_back(&name);
    std::sort(names.begin(), names.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
    std::string voice;
    // Names with no voice prefix are passed over; with voice_bunny1voice1 and voice_police1voice1
    // both equal to the number, the police name sorts later, so SFX_P1V1_ is kept.
    for (const std::string* name : names)
        if (std::string prefix = voicePrefixOfConstant(*name); !prefix.empty())
            voice = std::move(prefix);
    return voice;
}

std::string communicationLineName(const std::string& text) {
    std::string line;
    for (const char c : text) {
        const bool upper = c >= 'A' && c <= 'Z';
        // An uppercase letter after the first character starts a new word, so takeCover becomes
        // TAKE_COVER; digits and other characters are copied unchanged, with no separator.
        if (upper && !line.empty())
            line += '_';
        line += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    }
    return line;
}

void LevelRuntime::bindVoiceNatives() {
    const auto hunterArgument = [this](const NativeCall& call) -> Hunter* {
        // The first argument is resolved like a sound's entity argument; an entity without a
        // hunter gives null.
        const EntityRecord* record = entity(soundEntityArgument(call.arg(0)));
        return record ? record->hunter : nullptr;
    };
    scripts.registerNative("aisetentityvoiceid", [this, hunterArgument](NativeCall& call) {
        if (Hunter* hunter = hunterArgument(call))
            if (std::string voice = voiceOfNumber(constants, intArg(call.arg(1))); !voice.empty())
                hunter->voice = std::move(voice);
        return Value::nil();
    });
    scripts.registerNative("aiplaycommunication", [this, hunterArgument](NativeCall& call) {
        Hunter* hunter = hunterArgument(call);
        // Nothing plays for a hunter without a voice, with speech disabled, or when the line
        // argument is not a string; the native returns nil in every case.
        if (!hunter || hunter->voice.empty() || !hunter->speechEnabled ||
            call.arg(1).kind != ValueKind::String)
            return Value::nil();
        int voice = -1;
        int slot = -1;
        // The bank key is the voice prefix followed by the line name, for example SFX_P1V1_ plus
        // TAKE_COVER.
        if (!hunterSpeech.findLine(hunter->voice + communicationLineName(call.arg(1).text), voice, slot))
            return Value::nil();
        const HunterSpeech::Pick pick = hunterSpeech.pickLine(voice, slot, clock, random);
        if (pick.found)
            queueSound(pick.name, hunter->feet() + Math::Vector3{0.0f, kMouthHeight, 0.0f}, kSpeechPriority,
                       true, kSpeechRange);
        return Value::nil();
    });
}

} // namespace Game
