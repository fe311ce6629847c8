/*
 * Adapts a shared Character to the HunterBody interface, so hunter code drives animation,
 * placement and updates through virtual calls. The character stays jointly owned with any other
 * holder of the same pointer.
 */
#pragma once

#include "Game/Characters/hunter_body.h"

#include <memory>

namespace Game {

// A hunter's body backed by an animated character.
class CharacterBody : public HunterBody {
public:
    explicit CharacterBody(std::shared_ptr<Character> character);

    void crossfadeTo(const std::string& clip, float blendSeconds, bool loop, float rate, bool flag) override;
    float clipDuration(const std::string& clip) const override;
    float clipRootSpeed(const std::string& clip) const override;
    const std::string& currentClipName() const override;
    float currentClipTime() const override;
    bool playLayerAnimation(const std::string& clip, bool loop) override;
    void stopLayerAnimation() override;
    void setTransform(const Math::Vector3& feet, float heading) override;
    void update(float dt) override;
    void setPlaybackRate(float rate) override;
    float playbackRate() const override;
    void setWorldMatrix(const Math::Matrix4& matrix) override;
    Character* character() override { return m_character.get(); }

    // Returns the owning pointer for callers that must keep the character alive beyond this body,
    // whereas character() gives only a raw pointer.
    const std::shared_ptr<Character>& shared() const { return m_character; }

private:
    std::shared_ptr<Character> m_character;
};

} // namespace Game
