/*
 * Converts level state to and from save records and a script's data block. Instances become
 * records, with their params stored as 32-bit values and their rotation in the save's axis order;
 * script values are copied into and out of fixed byte slots. Every multi-byte value is
 * little-endian whatever the host, and floats travel as their raw bits.
 */
#include "Game/Runtime/checkpoint_records.h"

#include <cmath>
#include <cstring>

namespace Game {

namespace {

// Lowest byte first, so 0x01020304 is stored as 04 03 02 01.
void putUint32(uint8_t* out, uint32_t v) {
    out[0] = uint8_t(v);
    out[1] = uint8_t(v >> 8);
    out[2] = uint8_t(v >> 16);
    out[3] = uint8_t(v >> 24);
}

uint32_t getUint32(const uint8_t* in) {
    return uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
}

void putFloat(uint8_t* out, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    putUint32(out, bits);
}

float getFloat(const uint8_t* in) {
    const uint32_t bits = getUint32(in);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// Whether a slot of `width` bytes at `offset` lies inside the block; offsets come from the level's
// script container, so the test never overflows.
bool slotFits(const std::vector<uint8_t>& block, int64_t offset, size_t width) {
    return offset >= 0 && block.size() >= width && uint64_t(offset) <= uint64_t(block.size() - width);
}

} // namespace

// The name "NUL" marks an empty record; isEmptySaveRecord tests the name alone.
SaveRecord emptySaveRecord() {
    SaveRecord record;
    record.name = "NUL";
    return record;
}

bool isEmptySaveRecord(const SaveRecord& record) {
    return record.name == "NUL";
}

int32_t recordValue(const SaveRecord& record, size_t i) {
    // Bytes past the last whole 4-byte value are ignored, and an index beyond them reads 0.
    if (i >= record.bytes.size() / 4)
        return 0;
    return int32_t(getUint32(record.bytes.data() + i * 4));
}

void setRecordValue(SaveRecord& record, size_t i, int32_t v) {
    if (record.bytes.size() < (i + 1) * 4)
        record.bytes.resize((i + 1) * 4, 0);
    putUint32(record.bytes.data() + i * 4, uint32_t(v));
}

std::array<float, 4> saveRotation(const RecordQuaternion& q) {
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    float sign;
    // Picks one sign of the quaternion so that q and −q save alike. When |w| is above 0.5, w is
    // made non-negative; otherwise the stored x, y or z of largest magnitude is. For example, (0,
    // 0, 0, −1) saves as (0, 0, 0, 1).
    if (4 * w * w - 1 > 0) {
        sign = w >= 0 ? 1.0f : -1.0f;
    } else {
        float taken = std::fabs(z) > std::fabs(x) ? -z : x;
        if (std::fabs(taken) < std::fabs(y))
            taken = y;
        sign = taken >= 0 ? 1.0f : -1.0f;
    }
    // The rotation is stored as (x, −z, y, w); loadRotation applies the inverse, (s0, s2, −s1,
    // s3).
    return {x * sign, -z * sign, y * sign, w * sign};
}

RecordQuaternion loadRotation(const std::vector<float>& stored) {
    if (stored.size() < 4)
        return {0, 0, 0, 1};
    return {stored[0], stored[2], -stored[1], stored[3]};
}

SaveRecord recordFromInstance(const Assets::InstRecord& instance) {
    SaveRecord record;
    record.name = instance.typeName;
    record.subName = instance.name;
    record.position = {instance.position[0], instance.position[1], instance.position[2]};
    const std::array<float, 4> rotation = saveRotation(instance.rotation);
    record.values.assign(rotation.begin(), rotation.end());
    for (size_t i = 0; i < instance.params.size(); ++i)
        setRecordValue(record, i, instance.params[i]);
    const size_t count = instance.params.size();
    // Keeps the low 10 bits, so 1025 becomes 1.
    const auto mask = [&record](size_t i) { setRecordValue(record, i, recordValue(record, i) & 0x3FF); };
    if (instance.className == "CameraData") {
        // With fewer than two params, this reads 0 and grows the bytes to two values.
        mask(1);
    } else if (instance.className == "Light_Inst" && count >= 13) {
        // The decrement is done as unsigned, so a stored 0 wraps to −1 when read back.
        setRecordValue(record, 1, int32_t(uint32_t(recordValue(record, 1)) - 1u));
        for (size_t i = 6; i <= 12; ++i)
            mask(i);
    } else if (instance.className == "Hunter_Inst" && count >= 9) {
        mask(8);
    } else if (instance.className == "Door_Inst" && count >= 3) {
        mask(2);
    }
    return record;
}

bool storeScriptSlot(std::vector<uint8_t>& block, int64_t offset, const Script::Value& value) {
    using Script::ValueKind;
    switch (value.kind) {
    case ValueKind::Integer:
    case ValueKind::Boolean:
        if (!slotFits(block, offset, 4))
            return false;
        // Only the low 32 bits of the integer are kept.
        putUint32(block.data() + offset, uint32_t(uint64_t(value.integer)));
        return true;
    case ValueKind::Real:
        if (!slotFits(block, offset, 4))
            return false;
        putFloat(block.data() + offset, float(value.real));
        return true;
    case ValueKind::Vector:
        if (!slotFits(block, offset, 12))
            return false;
        putFloat(block.data() + offset, value.vector.x);
        putFloat(block.data() + offset + 4, value.vector.y);
        putFloat(block.data() + offset + 8, value.vector.z);
        return true;
    default:
        return false;
    }
}

bool loadScriptSlot(const std::vector<uint8_t>& block, int64_t offset, Script::Value& value) {
    using Script::ValueKind;
    // The value's existing kind picks how the slot is read, so it must be set before the call; on
    // failure the value is left untouched.
    switch (value.kind) {
    case ValueKind::Integer:
    case ValueKind::Boolean:
        if (!slotFits(block, offset, 4))
            return false;
        // The int32_t cast restores the sign, so bytes FF FF FF FF read back as −1.
        value.integer = int32_t(getUint32(block.data() + offset));
        return true;
    case ValueKind::Real:
        if (!slotFits(block, offset, 4))
            return false;
        value.real = double(getFloat(block.data() + offset));
        return true;
    case ValueKind::Vector:
        if (!slotFits(block, offset, 12))
            return false;
        value.vector = {getFloat(block.data() + offset), getFloat(block.data() + offset + 4),
                        getFloat(block.data() + offset + 8)};
        return true;
    default:
        return false;
    }
}

} // namespace Game
