#pragma once

#include "Assets/value_or_status.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Rw {
struct TexDictionary;
}

namespace Assets {

// One decoded texture of a dictionary: its base level as RGBA8 rows, top to bottom. pixels is empty
// when the stored raster could not be decoded.
struct TxdImage {
    std::string name;
    int32_t width = 0;
    int32_t height = 0;
    int32_t mipLevels = 1;
    int32_t rasterFormat = 0;
    std::vector<uint8_t> pixels;
};

using TxdResult = ValueOrStatus<std::vector<TxdImage>>;

// Decodes every texture of a dictionary file. With keep set the dictionary becomes the current one
// (the one it replaces is released). Errors: 4 "librw engine not started", 3 "failed to open txd
// <path>", 4 "failed to parse txd <path>".
TxdResult readTxd(const std::string& path, bool keep);
TxdResult loadTxd(const std::string& path);
TxdResult loadTxdForLevel(const std::string& path);

// The dictionary the last keeping read made current (none before the first).
std::shared_ptr<const Rw::TexDictionary> keptTexDictionary();

// 0 opaque, 1 cut-out (some alpha below 128, at most a tenth partial), 2 blended (more than a tenth of
// the pixels with alpha 16..239).
int alphaStats(const TxdImage& image);
bool hasLowAlpha(const TxdImage& image);

} // namespace Assets
