#include "tests/support/spline_writer.h"

#include "tests/support/byte_writer.h"

namespace TestSupport {

std::vector<uint8_t> writeSplines(const std::vector<SplineBlockSpec>& blocks) {
    ByteWriter out;
    for (const SplineBlockSpec& block : blocks) {
        // The unread head bytes hold a pattern, so a reader that looks at them reads nonsense.
        for (int i = 0; i < 44; ++i)
            out.u8(static_cast<uint8_t>(0xA0 + i));
        out.u32(block.claimedCount.value_or(static_cast<uint32_t>(block.points.size())));
        out.u32(0xDEADBEEF);
        for (const Math::Vector3& point : block.points)
            out.f32(point.x).f32(point.y).f32(point.z);
    }
    return out.take();
}

} // namespace TestSupport
