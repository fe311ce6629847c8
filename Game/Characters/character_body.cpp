/*
 * Implements the HunterBody calls by forwarding to the shared Character, and reads or writes its
 * main slot directly for clip time and playback rate. Every method dereferences m_character
 * without a check, so it must not be null.
 */
#include "Game/Characters/character_body.h"

#include "Game/Characters/character.h"

namespace Game {

CharacterBody::CharacterBody(std::shared_ptr<Character> character) : m_character(std::move(character)) {}

void CharacterBody::crossfadeTo(const std::string& clip, float blendSeconds, bool loop, float rate,
                                bool flag) {
    // The crossfade's success result is dropped.
    m_character->crossfadeTo(clip, blendSeconds, loop, rate, flag);
}

float CharacterBody::clipDuration(const std::string& clip) const {
    return m_character->clipDuration(clip);
}

float CharacterBody::clipRootSpeed(const std::string& clip) const {
    return m_character->clipRootSpeed(clip);
}

const std::string& CharacterBody::currentClipName() const {
    return m_character->currentClipName();
}

float CharacterBody::currentClipTime() const {
    return m_character->main.time;
}

bool CharacterBody::playLayerAnimation(const std::string& clip, bool loop) {
    return m_character->playLayerAnimation(clip, loop);
}

void CharacterBody::stopLayerAnimation() {
    m_character->stopLayerAnimation();
}

void CharacterBody::setTransform(const Math::Vector3& feet, float heading) {
    m_character->setTransform(feet, heading);
}

void CharacterBody::update(float dt) {
    m_character->update(dt);
}

void CharacterBody::setPlaybackRate(float rate) {
    // Changes the running main clip's speed. The next play or crossfade sets it again from its own
    // rate argument.
    m_character->main.speed = rate;
}

float CharacterBody::playbackRate() const {
    return m_character->main.speed;
}

void CharacterBody::setWorldMatrix(const Math::Matrix4& matrix) {
    // Sets world directly, and update uses it for the palette and the mesh transforms.
    m_character->world = matrix;
}

} // namespace Game
