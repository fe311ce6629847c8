/*
 * Renders effect descriptions as the text effect file: nested sections written line by line, two
 * spaces per indent level, with CRLF ends. Each effect writes its header lines and then its
 * emitters. Each emitter writes its header, an optional MATRIX line, then its tracks, each
 * followed by its interpolation keys.
 */
#include "tests/support/fxp_writer.h"

#include <sstream>

namespace TestSupport {

std::string writeEffectFile(const std::vector<FxpEffect>& effects) {
    std::ostringstream out;
    const auto line = [&out](int indent, const std::string& text) {
        out << std::string(size_t(indent) * 2, ' ') << text << "\r\n";
    };
    // Uses default stream formatting with six significant digits and no trailing zeros: 50.0f
    // becomes "50", 0.25f becomes "0.25".
    const auto number = [](float value) {
        std::ostringstream text;
        text << value;
        return text.str();
    };
    for (const FxpEffect& effect : effects) {
        line(0, "FX_SYSTEM_DATA");
        line(1, "NAME: " + effect.name);
        line(1, "LENGTH: " + number(effect.length));
        line(1, "PLAYMODE: " + std::to_string(effect.playMode));
        line(1, "CULLDIST: " + number(effect.cullDistance));
        for (const FxpEmitter& emitter : effect.emitters) {
            line(1, "FX_PRIM_BASE_DATA");
            line(2, "NAME: " + emitter.name);
            line(2, "TEXTURE: " + emitter.texture);
            line(2, "DSTBLENDID: " + std::to_string(emitter.blend));
            if (emitter.matrix) {
                std::string values;
                // The twelve values are separated by single spaces, with none before the first.
                for (float v : *emitter.matrix)
                    values += (values.empty() ? "" : " ") + number(v);
                line(2, "MATRIX: " + values);
            }
            for (const FxpTrack& track : emitter.tracks) {
                line(2, "FX_INFO_" + track.group + "_DATA");
                // The parameter line repeats the first key's value, or 0 when the track has no
                // keys.
                line(3, track.parameter + ": " + number(track.keys.empty() ? 0.0f : track.keys[0].value));
                line(3, "FX_INTERP_DATA");
                line(4, "LOOPED: " + std::to_string(track.looped ? 1 : 0));
                // NUM_KEYS comes from the same vector the loop writes, so it always matches the
                // KEY lines; keys are numbered from 0.
                line(4, "NUM_KEYS: " + std::to_string(track.keys.size()));
                for (size_t k = 0; k < track.keys.size(); ++k) {
                    line(4, "KEY: " + std::to_string(k));
                    line(5, "TIME: " + number(track.keys[k].time));
                    line(5, "VALUE: " + number(track.keys[k].value));
                }
            }
        }
    }
    return out.str();
}

} // namespace TestSupport
