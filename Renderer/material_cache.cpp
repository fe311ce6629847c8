/*
 * Turns CPU meshes and RGBA pictures into GPU buffers, images and descriptor sets, cached by mesh
 * address and by picture id. Meshes are packed into host-visible vertex and index buffers.
 * Pictures are checked, created as RGBA8 images and copied through a staging buffer; their smaller
 * levels come either from GPU blits or, on a processor device with power-of-two sides, from
 * halving on the CPU. Each texture gets a set with the anisotropic sampler from a growing list of
 * 256-set pools, plus a set with the plain sampler on request. A white 4x4 fallback stands in for
 * missing or failed pictures, and its upload may run asynchronously until finishUploads, which
 * writePixels always calls first.
 */
#include "Renderer/material_cache.h"

#include "Renderer/mesh.h"
#include "Renderer/pipelines.h"
#include "Renderer/vulkan_device.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace Renderer {

namespace {

// Capacity of each pool in sets. Each set holds one combined image sampler, so the pool's
// descriptor count uses the same number.
constexpr uint32_t kSetsPerPool = 256;

void put(std::vector<uint8_t>& out, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

} // namespace

// One level per bit of the longer side. For example, 300x200 gives bit_width(300) = 9 levels (300,
// 150, 75, 37, 18, 9, 4, 2, 1). The max with 1 makes a 0x0 size give 1 level.
uint32_t mipCountFor(uint32_t width, uint32_t height) {
    return static_cast<uint32_t>(std::bit_width(std::max({width, height, 1u})));
}

// True when the picture is larger than the target on either side, meaning it will be drawn
// minified and needs smaller levels.
bool overlayShrinks(uint32_t width, uint32_t height, uint32_t targetWidth, uint32_t targetHeight) {
    return width > targetWidth || height > targetHeight;
}

// Clamps first, then rounds to nearest: 0.5 gives 128, -1 gives 0 and 2 gives 255.
uint8_t packColourComponent(float value) {
    float clamped = std::clamp(value, 0.0f, 1.0f);
    return static_cast<uint8_t>(clamped * 255.0f + 0.5f);
}

std::vector<uint8_t> meshVertexData(const Mesh& mesh) {
    std::vector<uint8_t> data;
    data.reserve(mesh.vertices.size() * (mesh.skinned ? kSkinnedVertexSize : kStaticVertexSize));
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const MeshVertex& v = mesh.vertices[i];
        // Per vertex this writes 32 bytes of floats (position, normal, uv) and then 4 colour
        // bytes. Skinned meshes add 4 bone-index bytes and 4 float weights, 56 bytes in all.
        const float floats[8] = {v.position.x, v.position.y, v.position.z, v.normal.x,
                                 v.normal.y,   v.normal.z,   v.u,          v.v};
        put(data, floats, sizeof floats);
        const uint8_t colour[4] = {packColourComponent(v.colour[0]), packColourComponent(v.colour[1]),
                                   packColourComponent(v.colour[2]), packColourComponent(v.colour[3])};
        put(data, colour, sizeof colour);
        if (mesh.skinned) {
            // A vertex without bone entries is bound to bone 0 with no weight.
            std::array<uint8_t, 4> bones =
                i < mesh.boneIndices.size() ? mesh.boneIndices[i] : std::array<uint8_t, 4>{};
            std::array<float, 4> weights =
                i < mesh.boneWeights.size() ? mesh.boneWeights[i] : std::array<float, 4>{};
            put(data, bones.data(), 4);
            put(data, weights.data(), 16);
        }
    }
    return data;
}

// Triangles are flattened in order, three indices each, copied exactly as stored.
std::vector<uint32_t> meshIndexData(const Mesh& mesh) {
    std::vector<uint32_t> indices;
    indices.reserve(mesh.triangles.size() * 3);
    for (const MeshTriangle& triangle : mesh.triangles)
        indices.insert(indices.end(), triangle.indices.begin(), triangle.indices.end());
    return indices;
}

// Builds every level below level 0 by averaging 2x2 blocks and returns them concatenated largest
// first, without level 0. It stops at mipCount or once the previous level is 1x1. For example, 4x4
// with mipCount 3 gives a 2x2 level at byte 0 and a 1x1 level at byte 16, 20 bytes in total.
std::vector<uint8_t> halvedLevels(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t height,
                                  uint32_t mipCount) {
    // Halves round up, so mean(3,4) is 4. The result is the mean of two pair means, not an exact
    // four-way average.
    auto mean = [](uint32_t a, uint32_t b) { return (a + b + 1) >> 1; };
    std::vector<uint8_t> levels;
    size_t from = 0; // where the larger level starts: in `pixels` for level 0, else in `levels`
    for (uint32_t level = 1; level < mipCount && width * height > 1; ++level) {
        const uint8_t* larger = level == 1 ? pixels.data() : levels.data() + from;
        const uint32_t w = std::max(width / 2, 1u), h = std::max(height / 2, 1u);
        // These are byte offsets to the right and lower neighbours. When a side is already 1 the
        // offset is 0 and the same texel is read twice, so a 1x4 level averages only vertically.
        const uint32_t right = width > 1 ? 4 : 0, down = height > 1 ? width * 4 : 0;
        std::vector<uint8_t> smaller(size_t(w) * h * 4);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                // The block's top-left texel is (2x, 2y) in the larger level, or the undoubled
                // coordinate along a side that is already 1.
                const uint8_t* top =
                    larger + (size_t(y) * (height > 1 ? 2 : 1) * width + size_t(x) * (width > 1 ? 2 : 1)) * 4;
                uint8_t* out = smaller.data() + (size_t(y) * w + x) * 4;
                for (uint32_t c = 0; c < 4; ++c)
                    out[c] = static_cast<uint8_t>(
                        mean(mean(top[c], top[right + c]), mean(top[down + c], top[down + right + c])));
            }
        // The level about to be appended becomes the next one read. Level 1 sits at 0; a later
        // level starts after the previous one, whose size is the current width*height, since width
        // and height still hold the level just read.
        from = level == 1 ? 0 : from + size_t(width) * height * 4;
        levels.insert(levels.end(), smaller.begin(), smaller.end());
        width = w;
        height = h;
    }
    return levels;
}

// Each level i is blitted with linear filtering from level i-1. That level is first moved from
// transfer-dst to transfer-src and after the blit to shader-read. Every level must start in
// TRANSFER_DST_OPTIMAL. With mipCount 1 the loop does nothing and only level 0 is moved to
// shader-read.
void generateMips(VkCommandBuffer commands, VkImage image, uint32_t width, uint32_t height,
                  uint32_t mipCount) {
    const LayoutTransition toSource{
        VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
        VK_ACCESS_TRANSFER_WRITE_BIT,         VK_ACCESS_TRANSFER_READ_BIT,
        VK_PIPELINE_STAGE_TRANSFER_BIT,       VK_PIPELINE_STAGE_TRANSFER_BIT};
    const LayoutTransition sourceToRead{
        VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
        VK_ACCESS_TRANSFER_READ_BIT,          VK_ACCESS_SHADER_READ_BIT,
        VK_PIPELINE_STAGE_TRANSFER_BIT,       VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT};
    const LayoutTransition destinationToRead{
        VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
        VK_ACCESS_TRANSFER_WRITE_BIT,         VK_ACCESS_SHADER_READ_BIT,
        VK_PIPELINE_STAGE_TRANSFER_BIT,       VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT};

    for (uint32_t i = 1; i < mipCount; ++i) {
        transitionImage(commands, image, VK_IMAGE_ASPECT_COLOR_BIT, toSource, i - 1, 1, 1);
        VkImageBlit blit{};
        blit.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, i - 1, 0, 1};
        // Extents halve per level, clamped at 1. For example, a 300x200 source at level 3 is
        // 37x25.
        blit.srcOffsets[1] = {int32_t(std::max(width >> (i - 1), 1u)),
                              int32_t(std::max(height >> (i - 1), 1u)), 1};
        blit.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, i, 0, 1};
        blit.dstOffsets[1] = {int32_t(std::max(width >> i, 1u)), int32_t(std::max(height >> i, 1u)), 1};
        vkCmdBlitImage(commands, image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, image,
                       VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &blit, VK_FILTER_LINEAR);
        transitionImage(commands, image, VK_IMAGE_ASPECT_COLOR_BIT, sourceToRead, i - 1, 1, 1);
    }
    // The last level is never a blit source, so it still sits in transfer-dst and needs its own
    // barrier.
    transitionImage(commands, image, VK_IMAGE_ASPECT_COLOR_BIT, destinationToRead, mipCount - 1, 1, 1);
}

void MaterialCache::init(const VulkanDevice& gpu, FallbackUpload upload) {
    device = &gpu;

    // Both samplers share one create-info. plainSampler is made before anisotropy is switched on
    // and sampler after, with anisotropy capped at 8. A maxLod of 1000 leaves every mip level
    // reachable.
    VkSamplerCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
    info.magFilter = VK_FILTER_LINEAR;
    info.minFilter = VK_FILTER_LINEAR;
    info.mipmapMode = VK_SAMPLER_MIPMAP_MODE_LINEAR;
    info.addressModeU = info.addressModeV = info.addressModeW = VK_SAMPLER_ADDRESS_MODE_REPEAT;
    info.maxLod = 1000.0f;
    vkCheck(vkCreateSampler(gpu.device, &info, nullptr, &plainSampler), "vkCreateSampler(material)");
    if (gpu.anisotropySupported && gpu.maxAnisotropy > 1.0f) {
        info.anisotropyEnable = VK_TRUE;
        info.maxAnisotropy = std::min(gpu.maxAnisotropy, 8.0f);
    }
    vkCheck(vkCreateSampler(gpu.device, &info, nullptr, &sampler), "vkCreateSampler(material)");

    setLayout = createDescriptorSetLayout(
        gpu.device,
        {layoutBinding(0, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, VK_SHADER_STAGE_FRAGMENT_BIT)});

    // The fallback is 4x4 with every byte 0xFF. In Wait mode it is uploaded at once; otherwise
    // only the image and set exist, and their contents stay undefined until startFallbackUpload
    // and finishUploads have run.
    fallbackImage.setSize(4, 4);
    fallbackImage.pixels.assign(4 * 4 * 4, 0xFF);
    ++fallbackImage.revision;
    if (upload == FallbackUpload::Wait)
        uploadTexture(fallbackImage, fallbackTexture);
    else
        createTexture(fallbackImage, fallbackTexture);
}

void MaterialCache::startFallbackUpload() {
    // Does nothing before init, while an upload is already pending, or when the fallback image was
    // never created.
    if (!device || m_pendingCommands || !fallbackTexture.image.image)
        return;
    // The staging buffer is held in a member because it must outlive the GPU's read of it, which
    // only finishUploads waits for.
    m_pendingStaging = stagePixels(fallbackImage, fallbackTexture.image);
    m_pendingCommands = std::make_unique<SubmittedCommands>(*device);
    // Starting from UNDEFINED discards whatever the image held before.
    recordPixels(m_pendingCommands->commands(), m_pendingStaging, fallbackTexture.image,
                 VK_IMAGE_LAYOUT_UNDEFINED);
    m_pendingCommands->submit();
}

void MaterialCache::finishUploads() {
    if (!m_pendingCommands)
        return;
    // The wait must come before the staging buffer is destroyed, because the submitted copy reads
    // from it.
    m_pendingCommands->wait();
    m_pendingCommands.reset();
    destroyBuffer(*device, m_pendingStaging);
}

void MaterialCache::destroy() {
    if (!device)
        return;
    // Any pending upload is finished first, so its staging buffer and the fallback image are not
    // destroyed while the GPU still uses them.
    finishUploads();
    for (auto& [mesh, buffers] : meshes)
        destroyMeshBuffers(buffers);
    meshes.clear();
    for (auto& [id, record] : textures)
        destroyImage(*device, record.image);
    textures.clear();
    destroyImage(*device, fallbackTexture.image);
    fallbackTexture = {};
    // Destroying the pools frees every set in them, so the texture records' sets need no separate
    // vkFreeDescriptorSets.
    for (VkDescriptorPool pool : pools)
        vkDestroyDescriptorPool(device->device, pool, nullptr);
    pools.clear();
    vkDestroyDescriptorSetLayout(device->device, setLayout, nullptr);
    vkDestroySampler(device->device, sampler, nullptr);
    vkDestroySampler(device->device, plainSampler, nullptr);
    setLayout = VK_NULL_HANDLE;
    sampler = VK_NULL_HANDLE;
    plainSampler = VK_NULL_HANDLE;
    fallbackImage.clear();
    device = nullptr;
}

// The cache is keyed by the mesh's address and its id is checked against entityId. Once built, the
// buffers are returned unchanged, so later edits to the mesh's vertices are not re-uploaded until
// releaseMesh drops them.
const MeshBuffers& MaterialCache::meshBuffers(const Mesh& mesh) {
    auto found = meshes.find(&mesh);
    if (found != meshes.end()) {
        if (found->second.entityId == mesh.id)
            return found->second;
        // Left behind by a mesh that was destroyed without being released: not this mesh's data.
        destroyMeshBuffers(found->second);
        meshes.erase(found);
    }
    std::vector<uint8_t> vertices = meshVertexData(mesh);
    std::vector<uint32_t> indices = meshIndexData(mesh);
    MeshBuffers buffers;
    // An empty mesh passes null data and still gets buffers, with indexCount 0.
    buffers.vertexBuffer = createBuffer(*device, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT, vertices.size(),
                                        vertices.empty() ? nullptr : vertices.data());
    buffers.indexBuffer =
        createBuffer(*device, VK_BUFFER_USAGE_INDEX_BUFFER_BIT, indices.size() * sizeof(uint32_t),
                     indices.empty() ? nullptr : indices.data());
    buffers.indexCount = static_cast<uint32_t>(indices.size());
    buffers.skinned = mesh.skinned;
    buffers.entityId = mesh.id;
    return meshes.emplace(&mesh, buffers).first->second;
}

// Pixels are read only on the first request for an id; later changes to the same picture are not
// uploaded through this path.
TextureRecord& MaterialCache::texture(const RgbaImage& image) {
    auto found = textures.find(image.id);
    if (found != textures.end())
        return found->second;
    TextureRecord record;
    uploadTexture(image, record); // a failed upload is cached too and not tried again
    return textures.emplace(image.id, record).first->second;
}

VkDescriptorSet MaterialCache::materialSet(const RgbaImage* image) {
    // A null picture or id 0 means no picture, and the result goes straight to the fallback.
    if (!image || image->id == 0)
        return fallbackTexture.set;
    const TextureRecord& record = texture(*image);
    return record.set ? record.set : fallbackTexture.set;
}

// Plain sets are made on first request and stored in the picture's record, or in the fallback when
// the picture has no usable view. This returns null only when the fallback itself has no view.
VkDescriptorSet MaterialCache::plainMaterialSet(const RgbaImage* image) {
    TextureRecord* record = &fallbackTexture;
    if (image && image->id != 0) {
        TextureRecord& cached = texture(*image);
        if (cached.image.view)
            record = &cached;
    }
    if (!record->plainSet && record->image.view)
        record->plainSet = allocateSet(plainSampler, record->image.view, record->plainPool);
    return record->plainSet;
}

// Overlays reuse the cached image and rewrite its pixels on every call, starting from
// SHADER_READ_ONLY because the image was already uploaded. Smaller levels are built only when the
// picture is larger than the target: 1024x512 into 800x600 needs bit_width(1024) = 11 levels.
VkImageView MaterialCache::overlayView(const RgbaImage& image, uint32_t targetWidth, uint32_t targetHeight) {
    const bool shrinks = overlayShrinks(image.width, image.height, targetWidth, targetHeight);
    auto found = textures.find(image.id);
    if (found != textures.end() && found->second.image.image) {
        const GpuImage& cached = found->second.image;
        const bool levelsMissing = shrinks && cached.desc.mipCount < mipCountFor(image.width, image.height);
        if (!levelsMissing) {
            // The pixel buffer must match the cached size. Otherwise the old contents are returned
            // unchanged.
            if (image.pixels.size() == size_t(cached.desc.width) * cached.desc.height * 4)
                writePixels(image, cached, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
            return cached.view;
        }
        // The target shrank below a picture uploaded without its smaller levels: earlier frames may
        // still read the old image, so it goes once the device is idle and the picture is uploaded anew.
        vkDeviceWaitIdle(device->device);
        releaseTextureRecord(found->second);
        textures.erase(found);
        found = textures.end();
    }
    if (found == textures.end()) {
        // Levels nothing samples are not built: on a software driver the first chain of blits of
        // an image of some sizes costs a compile of tens of milliseconds.
        TextureRecord record;
        uploadTexture(image, record, shrinks);
        found = textures.emplace(image.id, record).first; // a failed upload is cached too
    }
    const GpuImage& uploaded = found->second.image;
    return uploaded.view ? uploaded.view : fallbackTexture.image.view;
}

void MaterialCache::releaseMesh(const Mesh* mesh) {
    auto found = meshes.find(mesh);
    if (found == meshes.end())
        return;
    destroyMeshBuffers(found->second);
    meshes.erase(found);
}

void MaterialCache::releaseTexture(uint32_t imageId) {
    auto found = textures.find(imageId);
    if (found == textures.end())
        return;
    releaseTextureRecord(found->second);
    textures.erase(found);
}

// Creates the image and set, then fills them from UNDEFINED. On false the record is left as it
// was.
bool MaterialCache::uploadTexture(const RgbaImage& image, TextureRecord& record, bool smallerLevels) {
    if (!createTexture(image, record, smallerLevels))
        return false;
    writePixels(image, record.image, VK_IMAGE_LAYOUT_UNDEFINED);
    return true;
}

bool MaterialCache::createTexture(const RgbaImage& image, TextureRecord& record, bool smallerLevels) {
    // Rejects a zero side, a side over kMaxTextureSide, or a pixel buffer that is not exactly
    // width*height*4 bytes. Callers then fall back to the fallback texture.
    if (image.width < 1 || image.width > kMaxTextureSide || image.height < 1 ||
        image.height > kMaxTextureSide || image.pixels.size() != size_t(image.width) * image.height * 4)
        return false;

    ImageDesc desc;
    desc.width = image.width;
    desc.height = image.height;
    desc.format = VK_FORMAT_R8G8B8A8_UNORM;
    desc.usage =
        VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT;
    desc.mipCount = smallerLevels ? mipCountFor(image.width, image.height) : 1;
    record.image = createImage(*device, desc);

    // This set uses the anisotropic sampler; the plain-sampler set is made later, only when
    // plainMaterialSet asks for it.
    allocateSet(record);
    return true;
}

void MaterialCache::writePixels(const RgbaImage& image, const GpuImage& target, VkImageLayout from) {
    // Finishing the pending fallback upload first means only one staging upload is in flight. The
    // one-shot block waits for the queue at its end, so the staging buffer can be destroyed right
    // after.
    finishUploads();
    GpuBuffer staging = stagePixels(image, target);
    {
        OneShotCommands oneShot(*device);
        recordPixels(oneShot.commands(), staging, target, from);
    }
    destroyBuffer(*device, staging);
}

bool MaterialCache::levelsMadeHere(const GpuImage& target) const {
    // The CPU path is used only when device->processorDevice is set, there is more than one level
    // and both sides are powers of two, so every level is exactly half the one above. For example,
    // 256x64 is halved here, while 300x200 goes through GPU blits.
    return device->processorDevice && target.desc.mipCount > 1 && std::has_single_bit(target.desc.width) &&
           std::has_single_bit(target.desc.height);
}

GpuBuffer MaterialCache::stagePixels(const RgbaImage& image, const GpuImage& target) {
    if (!levelsMadeHere(target))
        return createBuffer(*device, VK_BUFFER_USAGE_TRANSFER_SRC_BIT, image.pixels.size(),
                            image.pixels.data());
    // The staging buffer holds level 0 followed by each smaller level, in the same order
    // recordPixels assigns its copy offsets.
    std::vector<uint8_t> all = image.pixels;
    const std::vector<uint8_t> smaller =
        halvedLevels(image.pixels, target.desc.width, target.desc.height, target.desc.mipCount);
    all.insert(all.end(), smaller.begin(), smaller.end());
    return createBuffer(*device, VK_BUFFER_USAGE_TRANSFER_SRC_BIT, all.size(), all.data());
}

void MaterialCache::recordPixels(VkCommandBuffer commands, const GpuBuffer& staging, const GpuImage& target,
                                 VkImageLayout from) {
    // Coming from shader-read, the barrier waits for fragment-shader reads. Coming from UNDEFINED
    // nothing earlier needs waiting, so it uses top-of-pipe with no access.
    const bool fromShader = from == VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
    LayoutTransition toDestination{from,
                                   VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                                   fromShader ? VkAccessFlags(VK_ACCESS_SHADER_READ_BIT) : 0,
                                   VK_ACCESS_TRANSFER_WRITE_BIT,
                                   fromShader ? VkPipelineStageFlags(VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT)
                                              : VkPipelineStageFlags(VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT),
                                   VK_PIPELINE_STAGE_TRANSFER_BIT};
    // All levels move to transfer-dst together, which generateMips requires of the levels it
    // writes.
    transitionImage(commands, target.image, VK_IMAGE_ASPECT_COLOR_BIT, toDestination, 0, target.desc.mipCount,
                    1);
    if (!levelsMadeHere(target)) {
        VkBufferImageCopy region{};
        region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
        region.imageExtent = {target.desc.width, target.desc.height, 1};
        vkCmdCopyBufferToImage(commands, staging.buffer, target.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                               1, &region);
        generateMips(commands, target.image, target.desc.width, target.desc.height, target.desc.mipCount);
        return;
    }
    std::vector<VkBufferImageCopy> regions;
    VkDeviceSize offset = 0;
    // Offsets add w*h*4 per level, matching stagePixels. For example, 4x4 with 3 levels copies
    // from offsets 0, 64 and 80.
    for (uint32_t level = 0; level < target.desc.mipCount; ++level) {
        const uint32_t w = std::max(target.desc.width >> level, 1u),
                       h = std::max(target.desc.height >> level, 1u);
        VkBufferImageCopy region{};
        region.bufferOffset = offset;
        region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, level, 0, 1};
        region.imageExtent = {w, h, 1};
        regions.push_back(region);
        offset += VkDeviceSize(w) * h * 4;
    }
    vkCmdCopyBufferToImage(commands, staging.buffer, target.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                           static_cast<uint32_t>(regions.size()), regions.data());
    // No blit ran on this path, so every level goes from transfer-dst to shader-read in one
    // barrier.
    const LayoutTransition toRead{
        VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
        VK_ACCESS_TRANSFER_WRITE_BIT,         VK_ACCESS_SHADER_READ_BIT,
        VK_PIPELINE_STAGE_TRANSFER_BIT,       VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT};
    transitionImage(commands, target.image, VK_IMAGE_ASPECT_COLOR_BIT, toRead, 0, target.desc.mipCount, 1);
}

void MaterialCache::allocateSet(TextureRecord& record) {
    record.set = allocateSet(sampler, record.image.view, record.pool);
}

// Puts the sampler and view together in binding 0. `pool` receives the pool the set came from, so
// it can be freed there later.
VkDescriptorSet MaterialCache::allocateSet(VkSampler with, VkImageView view, VkDescriptorPool& pool) {
    VkDescriptorSet set = allocateEmptySet(pool);
    VkDescriptorImageInfo imageInfo{with, view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
    VkWriteDescriptorSet write{};
    write.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
    write.dstSet = set;
    write.dstBinding = 0;
    write.descriptorCount = 1;
    write.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
    write.pImageInfo = &imageInfo;
    vkUpdateDescriptorSets(device->device, 1, &write, 0, nullptr);
    return set;
}

// Only the newest pool is tried. On any failure a fresh 256-set pool is created with
// FREE_DESCRIPTOR_SET_BIT, which lets releaseTextureRecord return single sets; older pools are not
// tried again.
VkDescriptorSet MaterialCache::allocateEmptySet(VkDescriptorPool& pool) {
    VkDescriptorSetAllocateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
    info.descriptorSetCount = 1;
    info.pSetLayouts = &setLayout;
    VkDescriptorSet set = VK_NULL_HANDLE;
    if (!pools.empty()) {
        info.descriptorPool = pools.back();
        if (vkAllocateDescriptorSets(device->device, &info, &set) == VK_SUCCESS) {
            pool = pools.back();
            return set;
        }
        set = VK_NULL_HANDLE;
    }
    VkDescriptorPoolSize size{VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, kSetsPerPool};
    VkDescriptorPoolCreateInfo poolInfo{};
    poolInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
    poolInfo.flags = VK_DESCRIPTOR_POOL_CREATE_FREE_DESCRIPTOR_SET_BIT;
    poolInfo.maxSets = kSetsPerPool;
    poolInfo.poolSizeCount = 1;
    poolInfo.pPoolSizes = &size;
    VkDescriptorPool created = VK_NULL_HANDLE;
    vkCheck(vkCreateDescriptorPool(device->device, &poolInfo, nullptr, &created),
            "vkCreateDescriptorPool(material)");
    pools.push_back(created);
    info.descriptorPool = created;
    vkCheck(vkAllocateDescriptorSets(device->device, &info, &set), "vkAllocateDescriptorSets(material)");
    pool = created;
    return set;
}

// Frees each set back to the pool it came from, destroys the image and resets the record. The GPU
// must no longer use the image, which is why overlayView waits for the device to be idle first.
void MaterialCache::releaseTextureRecord(TextureRecord& record) {
    if (record.set && record.pool)
        vkFreeDescriptorSets(device->device, record.pool, 1, &record.set);
    if (record.plainSet && record.plainPool)
        vkFreeDescriptorSets(device->device, record.plainPool, 1, &record.plainSet);
    destroyImage(*device, record.image);
    record = {};
}

// Both buffers are destroyed at once, so no pending command may still read them.
void MaterialCache::destroyMeshBuffers(MeshBuffers& buffers) {
    destroyBuffer(*device, buffers.vertexBuffer);
    destroyBuffer(*device, buffers.indexBuffer);
}

} // namespace Renderer
