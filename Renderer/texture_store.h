#pragma once

#include "Assets/txd_reader.h"
#include "Renderer/rgba_image.h"

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Renderer {

struct MeshMaterial;

// A named collection of pictures. Entries are only appended and never move, so image pointers
// handed out stay valid for the store's life.
class TextureStore {
public:
    struct Entry {
        std::string name;        // without extension, lower case
        RgbaImage image;         // empty (id 0) when the picture's pixels were rejected
        uint8_t alphaClass = 0;  // 0 opaque, 1 cut-out, 2 blended
        uint64_t pixelCount = 0; // width x height as the picture states them
    };

    TextureStore() = default;
    TextureStore(const TextureStore&) = delete;
    TextureStore& operator=(const TextureStore&) = delete;

    // Appends one entry per decoded picture, in order, classifying each picture's alpha. The pixels
    // move into the store: pass the pictures with std::move when the caller is done with them.
    void add(std::vector<Assets::TxdImage> pictures);
    // Appends one picture. Its pixels are taken when both sides are non-zero and the bytes are
    // exactly width x height x 4. A name already present moves to the new entry only when the new
    // picture has strictly more pixels.
    void addPicture(const std::string& name, uint32_t width, uint32_t height, std::vector<uint8_t> pixels,
                    uint8_t alphaClass);

    // The image answering the name (any extension and letter case), null when none or it has no pixels.
    const RgbaImage* find(const std::string& name) const;
    // find, else the first entry with pixels whose name contains the name or is contained in it.
    const RgbaImage* findFuzzy(const std::string& name) const;
    // The non-zero image ids in entry order.
    std::vector<uint32_t> ids() const;
    // Names whose alpha is ignored.
    void setLevelNames(const std::vector<std::string>& names);
    // The entry's alpha class; 0 for images not of this store and for level names.
    uint8_t alphaClassOf(const RgbaImage* image) const;
    // Stores the image in the material and sets its cut-out or blended bit (0x8000 / 0x4000) by the
    // image's alpha class; a null image changes nothing.
    void applyAlphaFlags(MeshMaterial& material, const RgbaImage* image) const;
    size_t countWithPixels() const;

    std::deque<Entry> entries;
    std::unordered_map<std::string, Entry*> byName;
    std::unordered_map<const RgbaImage*, Entry*> byImage;
    std::unordered_set<std::string> levelNames;
};

} // namespace Renderer
