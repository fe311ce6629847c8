#include "tests/support/gxt_writer.h"

#include "tests/support/byte_writer.h"

namespace TestSupport {

std::vector<uint8_t> writeGxt(const std::vector<GxtEntry>& entries) {
    ByteWriter keys;
    ByteWriter texts;
    for (const GxtEntry& entry : entries) {
        keys.u32(static_cast<uint32_t>(texts.size()));
        std::string key = entry.key.substr(0, 8);
        keys.text(key).zeros(8 - key.size());
        for (char16_t unit : entry.text)
            texts.u16(static_cast<uint16_t>(unit));
        texts.u16(0);
    }
    ByteWriter out;
    out.text("TKEY").u32(static_cast<uint32_t>(keys.size())).bytes(keys.data());
    out.text("TDAT").u32(static_cast<uint32_t>(texts.size())).bytes(texts.data());
    return out.take();
}

} // namespace TestSupport
