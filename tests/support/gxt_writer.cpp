/*
 * Builds a GXT text file in two separate buffers, keys and texts, so each key can record where its
 * text starts inside the text block; the buffers are then joined under their section headers.
 */
#include "tests/support/gxt_writer.h"

#include "tests/support/byte_writer.h"

namespace TestSupport {

namespace {

void writeKey(ByteWriter& keys, uint32_t textOffset, const std::string& name) {
    keys.u32(textOffset);
    // Keys longer than 8 bytes are cut to 8 and shorter ones are zero-filled, so every key entry
    // is 4 + 8 = 12 bytes; "ABC" gets 5 zero bytes.
    const std::string key = name.substr(0, 8);
    keys.text(key).zeros(8 - key.size());
}

void writeText(ByteWriter& texts, const std::u16string& text) {
    for (char16_t unit : text)
        texts.u16(static_cast<uint16_t>(unit));
    texts.u16(0);
}

} // namespace

std::vector<uint8_t> writeGxt(const std::vector<GxtEntry>& entries) {
    return writeGxtSharingText(entries, {}, u"");
}

std::vector<uint8_t> writeGxtSharingText(const std::vector<GxtEntry>& entries,
                                         const std::vector<std::string>& sharingKeys,
                                         const std::u16string& text) {
    ByteWriter keys;
    ByteWriter texts;
    for (const GxtEntry& entry : entries) {
        // The offset is the text buffer's size before this text is appended, which is where the
        // text will begin in TDAT.
        writeKey(keys, static_cast<uint32_t>(texts.size()), entry.key);
        writeText(texts, entry.text);
    }
    if (!sharingKeys.empty()) {
        // Taken before the shared text is written, so every sharing key points at that one text.
        const uint32_t shared = static_cast<uint32_t>(texts.size());
        for (const std::string& key : sharingKeys)
            writeKey(keys, shared, key);
        writeText(texts, text);
    }
    ByteWriter out;
    out.text("TKEY").u32(static_cast<uint32_t>(keys.size())).bytes(keys.data());
    out.text("TDAT").u32(static_cast<uint32_t>(texts.size())).bytes(texts.data());
    return out.take();
}

} // namespace TestSupport
