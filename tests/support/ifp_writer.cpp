/*
 * Builds IFP animation files bottom-up. channel, clip, block and file each return a complete byte
 * vector, and each level writes its own header followed by its children's bytes. Optional record
 * fields replace a computed name length or key count, so tests can write out-of-range values.
 */
#include "tests/support/ifp_writer.h"

#include "tests/support/byte_writer.h"

#include <cmath>

namespace TestSupport::IfpWriter {

namespace {

void nameField(ByteWriter& out, const std::string& name, const std::optional<Bytes>& field) {
    if (field) {
        out.u32(static_cast<uint32_t>(field->size())).bytes(*field);
        return;
    }
    // Without an override, the length is the name's size rounded down to a multiple of 4, plus 4:
    // a 5-byte name gives 8, an 8-byte name gives 12.
    const size_t length = (name.size() & ~size_t(3)) + 4;
    out.u32(static_cast<uint32_t>(length)).paddedString(name);
}

void rotation(ByteWriter& out, const std::array<int16_t, 4>& q) {
    for (int16_t v : q)
        out.u16(static_cast<uint16_t>(v));
}

void translation(ByteWriter& out, const std::array<int16_t, 3>& t) {
    for (int16_t v : t)
        out.u16(static_cast<uint16_t>(v));
}

} // namespace

int16_t rotationValue(float v) {
    // Rotations are fixed-point at 4096 per unit, rounded to nearest, so 0.5 becomes 2048.
    return static_cast<int16_t>(std::lround(v * 4096.0f));
}
int16_t translationValue(float v) {
    // Translations use 2048 per unit, so 1.25 becomes 2560.
    return static_cast<int16_t>(std::lround(v * 2048.0f));
}

Bytes channel(const Channel& c) {
    ByteWriter out;
    out.text("SEQU").u16(c.boneId).u8(c.kind);
    // The written count defaults to the real number of keys unless countField overrides it.
    out.u16(static_cast<uint16_t>(c.countField.value_or(static_cast<int16_t>(c.keys.size()))));
    const bool deltas = c.step == 0;
    // Kinds 0-2 keep their first key's delta in the step field: a channel without keys stops in front
    // of it, and with deltas every key is its delta and its payload (the first delta is the 0 step).
    if (c.kind <= 2 && c.keys.empty())
        return out.take();
    // In this branch the step field is not written separately: the first key's 0 delta takes its
    // place.
    if (c.kind <= 2 && deltas) {
        for (size_t i = 0; i < c.keys.size(); ++i) {
            out.u16(i == 0 ? 0 : c.keys[i].delta); // the first is the step field, 0
            rotation(out, c.keys[i].rotation);
            if (c.kind == 2)
                translation(out, c.keys[i].translation);
        }
        return out.take();
    }
    // Kinds above 2, and kinds 0-2 with a nonzero step, write the step field, followed by kind 3's
    // channel rotation.
    out.u16(c.step);
    if (c.kind == 3)
        rotation(out, c.channelRotation);
    for (size_t i = 0; i < c.keys.size(); ++i) {
        const Key& key = c.keys[i];
        // Deltas are written only when step is 0; kind 3 skips the first key's delta, while kinds
        // 4 and above write one for every key.
        const bool keyDelta = deltas && (c.kind >= 4 || i > 0); // kind 3: the first key has none
        if (keyDelta)
            out.u16(key.delta);
        if (c.kind <= 2) {
            rotation(out, key.rotation);
            if (c.kind == 2)
                translation(out, key.translation);
        } else {
            // Kinds 3 and above carry only translations per key.
            translation(out, key.translation);
        }
    }
    return out.take();
}

Bytes clip(const Clip& c) {
    ByteWriter out;
    out.text("NAME");
    nameField(out, c.name, c.nameField);
    out.u32(static_cast<uint32_t>(c.channels.size())).u32(0).f32(c.duration);
    for (const Channel& ch : c.channels)
        out.bytes(channel(ch));
    out.u32(0).u32(0).u32(c.trailerM).u32(c.trailerS);
    // The trailer's M × S zero bytes are written only up to 1 MiB; for a larger product the header
    // fields are written without the zeros.
    const uint64_t skipped = uint64_t(c.trailerM) * c.trailerS;
    if (skipped <= 1u << 20)
        out.zeros(static_cast<size_t>(skipped));
    return out.take();
}

Bytes block(const Block& b) {
    ByteWriter out;
    out.text("BLOC");
    nameField(out, b.name, b.nameField);
    out.text("ANPK").u32(static_cast<uint32_t>(b.clips.size()));
    for (const Clip& c : b.clips)
        out.bytes(clip(c));
    return out.take();
}

Bytes file(const std::vector<Block>& blocks) {
    ByteWriter out;
    out.text("ANCT").u32(static_cast<uint32_t>(blocks.size()));
    for (const Block& b : blocks)
        out.bytes(block(b));
    return out.take();
}

} // namespace TestSupport::IfpWriter
