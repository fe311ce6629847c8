/*
 * Gathers sound requests for the audio side. Named sounds and coded events both go into soundQueue
 * up to kSoundQueueLimit, and takeSoundRequests hands the queue over and empties it. An event of
 * kQuietSourceKind and kQuietSourceCode with value 0 marks its source as sounding.
 * closeQuietSoundSources then queues the same event with value 1 for each source silent longer
 * than kQuietSeconds and forgets that source.
 */
#include "Game/Runtime/level_runtime.h"

namespace Game {

namespace {

constexpr int32_t kQuietSourceKind = 43;
constexpr uint16_t kQuietSourceCode = 11;
constexpr float kQuietSeconds = 0.2f;

// Coded events share fixed settings: priority 0.8, positional, range 30.
QueuedSound soundEvent(int32_t weaponKind, uint16_t eventCode, float value, const Math::Vector3& position) {
    QueuedSound sound;
    sound.position = position;
    sound.priority = 0.8f;
    sound.positional = 1;
    sound.range = 30.0f;
    sound.weaponKind = weaponKind;
    sound.eventCode = eventCode;
    sound.value = value;
    return sound;
}

} // namespace

void LevelRuntime::queueSound(const std::string& name, const Math::Vector3& position, float priority,
                              bool positional, float range) {
    // A full queue drops the new sound with no report.
    if (soundQueue.size() >= kSoundQueueLimit)
        return;
    QueuedSound sound;
    sound.name = name;
    sound.position = position;
    sound.priority = priority;
    sound.positional = positional ? 1 : 0;
    sound.range = range;
    soundQueue.push_back(std::move(sound));
}

void LevelRuntime::queueSoundEvent(int32_t weaponKind, uint16_t eventCode, float value,
                                   const Math::Vector3& position, const void* source) {
    if (soundQueue.size() < kSoundQueueLimit)
        soundQueue.push_back(soundEvent(weaponKind, eventCode, value, position));
    // A source that keeps sending is remembered even when the queue is full, so that it is closed once.
    if (weaponKind != kQuietSourceKind || eventCode != kQuietSourceCode || value != 0.0f)
        return;
    // Sources are matched by pointer, so repeated calls only refresh the time and position and
    // keep one entry per source.
    for (SoundEventSource& entry : soundEventSources)
        if (entry.source == source) {
            entry.time = clock;
            entry.position = position;
            return;
        }
    soundEventSources.push_back({source, clock, position});
}

std::vector<QueuedSound> LevelRuntime::takeSoundRequests() {
    return std::exchange(soundQueue, {});
}

void LevelRuntime::closeQuietSoundSources() {
    size_t kept = 0;
    for (size_t i = 0; i < soundEventSources.size(); ++i) {
        const SoundEventSource entry = soundEventSources[i];
        // Written as a negated comparison, so an entry is kept unless it has been silent strictly
        // longer than kQuietSeconds; with time 1.0, a clock of 1.15 keeps it and 1.25 closes it.
        if (!(clock - entry.time > kQuietSeconds)) {
            soundEventSources[kept++] = entry;
            continue;
        }
        // When the queue is full the source is still forgotten, and no closing event is sent for
        // it.
        if (soundQueue.size() < kSoundQueueLimit)
            soundQueue.push_back(soundEvent(kQuietSourceKind, kQuietSourceCode, 1.0f, entry.position));
    }
    // Kept entries were compacted to the front in their original order, so trimming to kept drops
    // only the closed ones.
    soundEventSources.resize(kept);
}

} // namespace Game
