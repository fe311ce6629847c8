#include "Assets/txd_reader.h"

#include "Assets/read_file.h"
#include "Assets/rw_engine.h"
#include "Rw/engine.h"
#include "Rw/tex_dictionary.h"

#include <algorithm>

namespace Assets {

namespace {

TxdImage decodeTexture(const Rw::Texture& texture) {
    const Rw::Raster& raster = texture.raster;
    TxdImage image;
    image.name = texture.name;
    image.mipLevels = std::max<int32_t>(1, static_cast<int32_t>(raster.levels.size()));
    image.rasterFormat = static_cast<int32_t>(raster.format);
    image.width = raster.width;
    image.height = raster.height;
    Rw::decodeBaseLevel(raster, image.pixels);
    return image;
}

} // namespace

TxdResult readTxd(const std::string& path, bool keep) {
    if (!ensureRwEngine())
        return Engine::Status{4, "librw engine not started"};
    ReadResult file = readFile(path);
    if (!file)
        return Engine::Status{3, "failed to open txd " + path};
    const std::vector<uint8_t>& bytes = file.value();
    const Engine::Status parseError{4, "failed to parse txd " + path};

    Rw::ChunkReader top(bytes.data(), bytes.size());
    Rw::Chunk chunk;
    if (!top.findClamped(Rw::kTexDictionary, chunk))
        return parseError;
    std::optional<Rw::TexDictionary> dictionary = Rw::readTexDictionary(chunk);
    if (!dictionary)
        return parseError;

    std::vector<TxdImage> images;
    images.reserve(dictionary->textures.size());
    for (const Rw::Texture& texture : dictionary->textures)
        if (texture.hasRaster)
            images.push_back(decodeTexture(texture));
    // Materials keep only texture names, so only the current dictionary is kept alive.
    if (keep)
        Rw::setCurrentTexDictionary(std::make_shared<const Rw::TexDictionary>(std::move(*dictionary)));
    return images;
}

TxdResult loadTxd(const std::string& path) {
    return readTxd(path, false);
}
TxdResult loadTxdForLevel(const std::string& path) {
    return readTxd(path, true);
}

std::shared_ptr<const Rw::TexDictionary> keptTexDictionary() {
    return Rw::currentTexDictionary();
}

int alphaStats(const TxdImage& image) {
    const size_t n = image.pixels.size() / 4;
    if (n == 0)
        return 0;
    // Counted in runs with a 32-bit counter and the lowest alpha kept, so that the loop vectorises.
    const uint8_t* alpha = image.pixels.data() + 3;
    size_t partial = 0;
    uint8_t lowest = 255;
    constexpr size_t kRun = size_t(1) << 20;
    for (size_t start = 0; start < n; start += kRun) {
        const size_t end = std::min(n, start + kRun);
        uint32_t runPartial = 0;
        for (size_t i = start; i < end; ++i) {
            const uint8_t a = alpha[4 * i];
            runPartial += uint8_t(a - 16) < 224; // 16..239
            lowest = std::min(lowest, a);
        }
        partial += runPartial;
    }
    if (static_cast<float>(partial) > static_cast<float>(n) * 0.1f)
        return 2;
    return lowest < 128 ? 1 : 0;
}

bool hasLowAlpha(const TxdImage& image) {
    for (size_t i = 3; i < image.pixels.size(); i += 4)
        if (image.pixels[i] < 128)
            return true;
    return false;
}

} // namespace Assets
