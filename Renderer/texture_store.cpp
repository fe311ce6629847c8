/*
 * Keeps decoded pictures as entries in a deque and indexes them two ways: byName maps a name
 * without its extension to the largest entry of that name, and byImage maps each entry's image
 * back to its entry. Lookups go by name, exactly or by substring. alphaClassOf and applyAlphaFlags
 * turn an image's alpha class into material flags, except for names given to setLevelNames.
 */
#include "Renderer/texture_store.h"

#include "Assets/strip_extension.h"
#include "Renderer/mesh.h"

#include <utility>

namespace Renderer {

void TextureStore::add(std::vector<Assets::TxdImage> pictures) {
    // Makes room in both maps for the incoming pictures before the loop adds them.
    byImage.reserve(byImage.size() + pictures.size());
    byName.reserve(byName.size() + pictures.size());
    for (Assets::TxdImage& picture : pictures) {
        // A negative side is as unusable as a zero one.
        const uint32_t width = picture.width > 0 ? uint32_t(picture.width) : 0;
        const uint32_t height = picture.height > 0 ? uint32_t(picture.height) : 0;
        // Alpha is classified here, before the pixels are moved into the store.
        const uint8_t alphaClass = static_cast<uint8_t>(Assets::alphaStats(picture));
        addPicture(picture.name, width, height, std::move(picture.pixels), alphaClass);
    }
}

void TextureStore::addPicture(const std::string& name, uint32_t width, uint32_t height,
                              std::vector<uint8_t> pixels, uint8_t alphaClass) {
    // An entry is appended even when its pixels are rejected, so its name and stated size still
    // count in byName; find then returns null for it.
    Entry& entry = entries.emplace_back();
    entry.name = Assets::stripExtension(name);
    if (width != 0 && height != 0 && pixels.size() == uint64_t(width) * height * 4) {
        entry.image.setSize(width, height);
        entry.image.assignRGBA8(std::move(pixels));
        entry.alphaClass = alphaClass;
    }
    entry.pixelCount = uint64_t(width) * height;
    byImage[&entry.image] = &entry;

    // The first entry of a name stays unless a later one has strictly more stated pixels: a 64x64
    // picture followed by a 128x128 one moves the name, since 16384 > 4096, while two 64x64
    // pictures keep the first.
    auto [named, inserted] = byName.try_emplace(entry.name, &entry);
    if (!inserted && entry.pixelCount > named->second->pixelCount)
        named->second = &entry;
}

const RgbaImage* TextureStore::find(const std::string& name) const {
    auto found = byName.find(Assets::stripExtension(name));
    if (found == byName.end() || found->second->image.pixels.empty())
        return nullptr;
    return &found->second->image;
}

const RgbaImage* TextureStore::findFuzzy(const std::string& name) const {
    if (const RgbaImage* exact = find(name))
        return exact;
    std::string wanted = Assets::stripExtension(name);
    // An empty name would be contained in every entry name, so it matches nothing.
    if (wanted.empty())
        return nullptr;
    // Entries are scanned in the order they were added, so the earliest match wins.
    for (const Entry& entry : entries) {
        if (entry.image.pixels.empty() || entry.name.empty())
            continue;
        if (entry.name.find(wanted) != std::string::npos || wanted.find(entry.name) != std::string::npos)
            return &entry.image;
    }
    return nullptr;
}

std::vector<uint32_t> TextureStore::ids() const {
    std::vector<uint32_t> result;
    result.reserve(entries.size());
    for (const Entry& entry : entries)
        if (entry.image.id != 0)
            result.push_back(entry.image.id);
    return result;
}

void TextureStore::setLevelNames(const std::vector<std::string>& names) {
    levelNames.clear();
    for (const std::string& name : names)
        levelNames.insert(Assets::stripExtension(name));
}

uint8_t TextureStore::alphaClassOf(const RgbaImage* image) const {
    auto found = byImage.find(image);
    // Level names always read as opaque, whatever their picture's alpha holds.
    if (found == byImage.end() || levelNames.count(found->second->name) != 0)
        return 0;
    return found->second->alphaClass;
}

void TextureStore::applyAlphaFlags(MeshMaterial& material, const RgbaImage* image) const {
    if (!image)
        return;
    material.texture = image;
    // Both alpha bits are cleared first so a material given a new image keeps no stale bit; class
    // 0 leaves it opaque.
    material.flags &= ~(kMaterialCutoutAlpha | kMaterialBlendedAlpha);
    switch (alphaClassOf(image)) {
    case 1:
        material.flags |= kMaterialCutoutAlpha;
        break;
    case 2:
        material.flags |= kMaterialBlendedAlpha;
        break;
    default:
        break;
    }
}

size_t TextureStore::countWithPixels() const {
    size_t count = 0;
    for (const Entry& entry : entries)
        if (!entry.image.pixels.empty())
            ++count;
    return count;
}

} // namespace Renderer
