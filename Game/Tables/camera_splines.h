#pragma once

#include "Math/vector3.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace Game {

// The level's named camera paths: settings from the tuning pack's splines.ini, points from the level
// folder's splines.spl (one block per record, in record order).
class CameraSplines {
public:
    struct Path {
        std::vector<Math::Vector3> points;
        float duration = 1.0f; // seconds at rate 1, at least 0.1
        bool follow = true;    // moves the camera itself, not the point it looks at
        bool smooth = true;    // Catmull-Rom through the points instead of straight segments
    };

    // Replaces the table; true when it holds a path afterwards. An unreadable splPath leaves it empty.
    bool load(const std::string& splinesIniText, const std::string& splPath);
    // The path of the name (any case), or null. Valid until the next load.
    const Path* find(const std::string& name) const;
    // The point at fraction t (clamped to 0..1; NaN counts as 0) of the path.
    static Math::Vector3 sample(const Path& path, float t);

    size_t size() const { return m_paths.size(); }

private:
    std::unordered_map<std::string, Path> m_paths; // by upper-cased record name
};

} // namespace Game
