#pragma once

#include "Math/matrix4.h"
#include "Math/vector3.h"

#include <string>

namespace Game {

class Character;

// The animated body a hunter drives: the character operations hunters use. The character class
// implements it; tests use a body with a clip list and a call log.
class HunterBody {
public:
    virtual ~HunterBody() = default;

    // Crossfades the main slot to the clip; a missing clip is reported by the body and changes nothing.
    virtual void crossfadeTo(const std::string& clip, float blendSeconds, bool loop, float rate,
                             bool flag) = 0;
    // Seconds; 0 or less when the body lacks the clip.
    virtual float clipDuration(const std::string& clip) const = 0;
    // Horizontal root-motion speed in m/s; 0 or less when missing or not travelling.
    virtual float clipRootSpeed(const std::string& clip) const = 0;
    virtual const std::string& currentClipName() const = 0;
    // Seconds into the clip of the main slot; 0 for a body that keeps no clock.
    virtual float currentClipTime() const { return 0.0f; }
    // Starts the clip in the upper-body slot unless it already plays there; false when not started.
    virtual bool playLayerAnimation(const std::string& clip, bool loop) = 0;
    virtual void stopLayerAnimation() = 0;
    virtual void setTransform(const Math::Vector3& feet, float heading) = 0;
    virtual void update(float dt) = 0;
    virtual void setPlaybackRate(float rate) = 0;
    virtual float playbackRate() const = 0;
    // Overwrites the placement with an explicit matrix (a body the player carries).
    virtual void setWorldMatrix(const Math::Matrix4& matrix) = 0;
    // The full character behind this body, or null.
    virtual Character* character() { return nullptr; }
};

// Where a hunter's collision sphere sits: its centre's height above the feet and its radius.
struct HunterBodySize {
    float centreHeight = 1.15f;
    float radius = 0.5f;
};

} // namespace Game
