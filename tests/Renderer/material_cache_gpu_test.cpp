/*
 * Runs MaterialCache on a real device with validation. Textures are uploaded with their mip chains
 * or replaced by a white fallback, and host-built smaller levels are checked against generateMips
 * blits. Plain and material descriptor sets are checked to read one cached image. An overlay image
 * is re-uploaded every frame and given levels only when drawn smaller, and mesh buffers are
 * checked against the GPU vertex layouts. Textures are cached by image id, and meshes by address
 * with the entity id checked. readTexture copies a level out through a transfer and returns it to
 * the shader-read layout that cached textures are kept in.
 */
#include "Renderer/material_cache.h"
#include "Renderer/mesh.h"
#include "Renderer/scene.h"
#include "gpu_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <random>
#include <utility>

namespace {

using GpuTesting::GpuTest;

class MaterialCacheTest : public GpuTest {
protected:
    void SetUp() override {
        // The cache needs an open device, so openDevice runs before init.
        openDevice();
        cache.init(gpu);
    }
    void TearDown() override {
        // The cache is destroyed before GpuTest::TearDown closes the device it was made on.
        cache.destroy();
        GpuTest::TearDown();
    }

    // A level of a cached texture, read back through a transfer and returned to shader reads.
    std::vector<uint8_t> readTexture(const Renderer::GpuImage& texture, uint32_t level = 0) {
        // Each level halves with a floor of 1: a 64 x 16 texture is 8 x 2 at level 3 and 2 x 1 at
        // level 5.
        const uint32_t width = std::max(texture.desc.width >> level, 1u);
        const uint32_t height = std::max(texture.desc.height >> level, 1u);
        Renderer::GpuBuffer buffer =
            Renderer::createBuffer(gpu, VK_BUFFER_USAGE_TRANSFER_DST_BIT, width * height * 4);
        {
            Renderer::OneShotCommands oneShot(gpu);
            // Only this level moves from shader reads to transfer source, and the last transition
            // puts it back, so the cache finds the texture in the layout it left it in.
            Renderer::transitionImage(oneShot.commands(), texture.image, VK_IMAGE_ASPECT_COLOR_BIT,
                                      {VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                                       VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, VK_ACCESS_SHADER_READ_BIT,
                                       VK_ACCESS_TRANSFER_READ_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT,
                                       VK_PIPELINE_STAGE_TRANSFER_BIT},
                                      level, 1, 1);
            VkBufferImageCopy region{};
            region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, level, 0, 1};
            region.imageExtent = {width, height, 1};
            vkCmdCopyImageToBuffer(oneShot.commands(), texture.image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                                   buffer.buffer, 1, &region);
            Renderer::transitionImage(oneShot.commands(), texture.image, VK_IMAGE_ASPECT_COLOR_BIT,
                                      {VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                                       VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_ACCESS_TRANSFER_READ_BIT,
                                       VK_ACCESS_SHADER_READ_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT,
                                       VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT},
                                      level, 1, 1);
        }
        const auto* bytes = static_cast<const uint8_t*>(buffer.mapped);
        std::vector<uint8_t> result(bytes, bytes + width * height * 4);
        Renderer::destroyBuffer(gpu, buffer);
        return result;
    }

    Renderer::MaterialCache cache;
};

// Appends width*height copies of the texel after setSize.
Renderer::RgbaImage filledImage(uint32_t width, uint32_t height, std::array<uint8_t, 4> rgba) {
    Renderer::RgbaImage image;
    image.setSize(width, height);
    for (uint32_t i = 0; i < width * height; ++i)
        image.pixels.insert(image.pixels.end(), rgba.begin(), rgba.end());
    return image;
}

// The renderer sends the fallback's pixels without waiting for them: they arrive all the same, an
// upload made while they are still on the queue keeps its own pixels, and a cache destroyed with
// them still pending waits for them before freeing what they use (the validation layer would
// report a buffer or command buffer freed while in use).
TEST_F(MaterialCacheTest, FallbackSentWithoutWaitingArrivesBeforeLaterUploads) {
    Renderer::MaterialCache later;
    later.init(gpu, Renderer::MaterialCache::FallbackUpload::Later);
    // Even with the upload put off, the fallback's descriptor set exists right after init.
    ASSERT_TRUE(later.fallbackTexture.set);
    later.startFallbackUpload();
    Renderer::RgbaImage red = filledImage(8, 8, {255, 0, 0, 255});
    Renderer::TextureRecord record;
    ASSERT_TRUE(later.uploadTexture(red, record));
    EXPECT_EQ(readTexture(later.fallbackTexture.image), std::vector<uint8_t>(64, 0xFF));
    EXPECT_EQ(readTexture(record.image), red.pixels);
    later.releaseTextureRecord(record);
    later.destroy();

    // This cache is destroyed with its fallback upload still pending, straight after starting it.
    Renderer::MaterialCache dropped;
    dropped.init(gpu, Renderer::MaterialCache::FallbackUpload::Later);
    dropped.startFallbackUpload();
    dropped.destroy();
}

TEST_F(MaterialCacheTest, TexturesUploadWithFullMipChainsOrFallBackToWhite) {
    ASSERT_TRUE(cache.fallbackTexture.set);
    EXPECT_EQ(cache.fallbackTexture.image.desc.mipCount, 3u);
    // 64 bytes of 0xFF are 16 white texels, so the fallback is 4 x 4 with the three levels 4, 2
    // and 1.
    EXPECT_EQ(readTexture(cache.fallbackTexture.image), std::vector<uint8_t>(64, 0xFF));

    struct Case {
        const char* name;
        uint32_t width, height;
        size_t missingBytes;
        uint32_t mips; // 0 = not uploaded
    };
    // The level count follows the longer side: 8192 gives 14 (8192 down to 1) and 8 x 2 gives 4.
    // An image 8193 wide is refused, as are pixels 4 bytes short of width*height*4.
    const Case cases[] = {
        {"8192 x 1", 8192, 1, 0, 14}, {"8193 x 1", 8193, 1, 0, 0},  {"1 x 1", 1, 1, 0, 1},
        {"8 x 2", 8, 2, 0, 4},        {"short pixels", 4, 4, 4, 0},
    };
    for (const Case& c : cases) {
        Renderer::RgbaImage image = filledImage(c.width, c.height, {10, 20, 30, 40});
        image.pixels.resize(image.pixels.size() - c.missingBytes);
        VkDescriptorSet set = cache.materialSet(&image);
        const Renderer::TextureRecord& record = cache.textures.at(image.id);
        // A refused image still gets a record, with no image and a width of 1, and its set is the
        // fallback's.
        if (c.mips == 0) {
            EXPECT_EQ(set, cache.fallbackTexture.set) << c.name;
            EXPECT_EQ(record.image.image, VK_NULL_HANDLE) << c.name;
            EXPECT_EQ(record.image.desc.width, 1u) << c.name;
        } else {
            EXPECT_NE(set, cache.fallbackTexture.set) << c.name;
            EXPECT_EQ(set, record.set) << c.name;
            EXPECT_EQ(record.image.desc.mipCount, c.mips) << c.name;
            // Only the first texel is compared, against the colour every texel was filled with.
            std::vector<uint8_t> level0 = readTexture(record.image);
            EXPECT_EQ(std::vector<uint8_t>(level0.begin(), level0.begin() + 4),
                      (std::vector<uint8_t>{10, 20, 30, 40}))
                << c.name;
        }
        EXPECT_EQ(cache.materialSet(&image), set) << c.name << ": cached, also when it failed";
        cache.releaseTexture(image.id);
        EXPECT_EQ(cache.textures.count(image.id), 0u) << c.name;
    }

    Renderer::RgbaImage unsized;
    // A null image and one never sized both get the fallback set.
    EXPECT_EQ(cache.materialSet(nullptr), cache.fallbackTexture.set);
    EXPECT_EQ(cache.materialSet(&unsized), cache.fallbackTexture.set);
    cache.releaseTexture(123456); // not cached: nothing happens
}

// On the software driver the smaller levels are made on the processor; they hold what the linear
// blits of generateMips give, so pictures look the same either way.
TEST_F(MaterialCacheTest, HostMadeLevelsMatchTheBlits) {
    // A fixed seed makes the random pixels, and any failure, repeat from run to run. The sizes
    // cover a wide image, a square and one a single texel wide.
    std::mt19937 random(94);
    for (auto [width, height] : {std::pair{64u, 16u}, std::pair{8u, 8u}, std::pair{1u, 4u}}) {
        Renderer::RgbaImage image = filledImage(width, height, {0, 0, 0, 0});
        for (uint8_t& byte : image.pixels)
            byte = static_cast<uint8_t>(random());
        const uint32_t mips = Renderer::mipCountFor(width, height);
        // host holds levels 1 to mips-1 back to back; offset below walks through it one level at a
        // time.
        const std::vector<uint8_t> host = Renderer::halvedLevels(image.pixels, width, height, mips);

        Renderer::ImageDesc desc;
        desc.width = width;
        desc.height = height;
        desc.format = VK_FORMAT_R8G8B8A8_UNORM;
        desc.usage =
            VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT;
        desc.mipCount = mips;
        Renderer::GpuImage blitted = Renderer::createImage(gpu, desc);
        Renderer::GpuBuffer staging = Renderer::createBuffer(gpu, VK_BUFFER_USAGE_TRANSFER_SRC_BIT,
                                                             image.pixels.size(), image.pixels.data());
        {
            Renderer::OneShotCommands oneShot(gpu);
            // All levels go to transfer destination before level 0 is filled. readTexture later
            // starts from shader reads, so this relies on generateMips leaving every level in that
            // layout.
            Renderer::transitionImage(oneShot.commands(), blitted.image, VK_IMAGE_ASPECT_COLOR_BIT,
                                      {VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 0,
                                       VK_ACCESS_TRANSFER_WRITE_BIT, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT,
                                       VK_PIPELINE_STAGE_TRANSFER_BIT},
                                      0, mips, 1);
            VkBufferImageCopy region{};
            region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
            region.imageExtent = {width, height, 1};
            vkCmdCopyBufferToImage(oneShot.commands(), staging.buffer, blitted.image,
                                   VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
            Renderer::generateMips(oneShot.commands(), blitted.image, width, height, mips);
        }
        Renderer::destroyBuffer(gpu, staging);

        // The cache builds its own levels on upload, and those must match both host and the blits.
        VkDescriptorSet set = cache.materialSet(&image);
        ASSERT_NE(set, cache.fallbackTexture.set);
        const Renderer::GpuImage& uploaded = cache.textures.at(image.id).image;
        size_t offset = 0;
        for (uint32_t level = 1; level < mips; ++level) {
            const std::vector<uint8_t> fromBlits = readTexture(blitted, level);
            EXPECT_EQ(std::vector<uint8_t>(host.begin() + offset, host.begin() + offset + fromBlits.size()),
                      fromBlits)
                << width << "x" << height << " level " << level;
            EXPECT_EQ(readTexture(uploaded, level), fromBlits)
                << width << "x" << height << " level " << level;
            offset += fromBlits.size();
        }
        // Equal totals show halvedLevels returned no more and no fewer bytes than the levels read
        // back.
        EXPECT_EQ(offset, host.size());
        Renderer::destroyImage(gpu, blitted);
    }
}

// The plain sampler's set reads the same uploaded image as the material set: made once, on first
// use even before the material set, and the fallback's for what has no image.
TEST_F(MaterialCacheTest, PlainSetsReadTheCachedImage) {
    Renderer::RgbaImage blue = filledImage(4, 4, {0, 0, 255, 255});
    // Asked for the plain set first, the cache uploads the image then. The material set made
    // afterwards differs from the plain set but reads the same record's image.
    const VkDescriptorSet plain = cache.plainMaterialSet(&blue);
    ASSERT_EQ(cache.textures.count(blue.id), 1u);
    const Renderer::TextureRecord& record = cache.textures.at(blue.id);
    EXPECT_EQ(plain, record.plainSet);
    EXPECT_NE(plain, VK_NULL_HANDLE);
    EXPECT_NE(plain, cache.materialSet(&blue));
    EXPECT_EQ(cache.plainMaterialSet(&blue), plain);
    EXPECT_EQ(readTexture(record.image), blue.pixels);

    const VkDescriptorSet fallback = cache.plainMaterialSet(nullptr);
    EXPECT_NE(fallback, VK_NULL_HANDLE);
    // The plain fallback is a set of its own, apart from the material fallback set.
    EXPECT_NE(fallback, cache.fallbackTexture.set);
    Renderer::RgbaImage broken = filledImage(4, 4, {1, 2, 3, 4});
    broken.pixels.resize(3);
    // A broken image gets the plain fallback, and the blue image's cached plain set is unaffected.
    EXPECT_EQ(cache.plainMaterialSet(&broken), fallback);
    EXPECT_EQ(cache.plainMaterialSet(&blue), plain);

    cache.releaseTexture(blue.id);
    EXPECT_EQ(cache.textures.count(blue.id), 0u);
}

TEST_F(MaterialCacheTest, OverlayViewUploadsTheCurrentPixelsOnEveryCall) {
    Renderer::RgbaImage frame = filledImage(2, 2, {255, 0, 0, 255});
    // A 2 x 2 picture on a 320 x 240 target is drawn larger, so it needs only one level.
    VkImageView first = cache.overlayView(frame, 320, 240);
    const Renderer::TextureRecord& record = cache.textures.at(frame.id);
    EXPECT_EQ(first, record.image.view);
    EXPECT_EQ(readTexture(record.image)[0], 255);

    frame.pixels = filledImage(2, 2, {0, 200, 0, 255}).pixels; // same id, new pixels
    EXPECT_EQ(cache.overlayView(frame, 320, 240), first);
    std::vector<uint8_t> shown = readTexture(record.image);
    EXPECT_EQ(std::vector<uint8_t>(shown.begin(), shown.begin() + 4), (std::vector<uint8_t>{0, 200, 0, 255}));

    // 8 bytes are half of what 2 x 2 RGBA needs, so nothing is sent and the green from the last
    // call stays, as byte 1 reading 200 shows.
    frame.pixels.resize(8); // wrong size: nothing uploaded, same view
    EXPECT_EQ(cache.overlayView(frame, 320, 240), first);
    EXPECT_EQ(readTexture(record.image)[1], 200);

    Renderer::RgbaImage tooWide = filledImage(8193, 1, {1, 2, 3, 4});
    // 8193 is wider than any texture the cache accepts, so the fallback's view comes back.
    EXPECT_EQ(cache.overlayView(tooWide, 320, 240), cache.fallbackTexture.image.view);
}

// A picture stretched over the whole target reads its smaller levels only when it is drawn smaller
// than it is; they are built for such a picture alone.
TEST_F(MaterialCacheTest, OverlayHasSmallerLevelsOnlyWhenItShrinksOnTheTarget) {
    struct Case {
        const char* name;
        uint32_t width, height, targetWidth, targetHeight;
        uint32_t levels;
    };
    // Levels appear only when a side exceeds the target's. 321 wide gives 9 (halving 321 down to
    // 1), 100 x 300 gives 9 from its height, and 640 x 480 gives 10.
    const Case cases[] = {
        {"half the target", 160, 120, 320, 240, 1},   {"the target's size", 320, 240, 320, 240, 1},
        {"one pixel wider", 321, 240, 320, 240, 9},   {"taller", 100, 300, 320, 240, 9},
        {"larger both ways", 640, 480, 320, 240, 10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Renderer::overlayShrinks(c.width, c.height, c.targetWidth, c.targetHeight), c.levels > 1)
            << c.name;
        Renderer::RgbaImage picture = filledImage(c.width, c.height, {10, 20, 30, 255});
        VkImageView view = cache.overlayView(picture, c.targetWidth, c.targetHeight);
        const Renderer::TextureRecord& record = cache.textures.at(picture.id);
        ASSERT_EQ(view, record.image.view) << c.name;
        EXPECT_EQ(record.image.desc.mipCount, c.levels) << c.name;
        const std::vector<uint8_t> shown = readTexture(record.image);
        // The last texel is checked, so the whole of level 0 is known to be sent and not just its
        // start.
        EXPECT_EQ(std::vector<uint8_t>(shown.end() - 4, shown.end()), (std::vector<uint8_t>{10, 20, 30, 255}))
            << c.name;
        // The next frame's pixels go into the same image.
        picture.pixels = filledImage(c.width, c.height, {40, 50, 60, 255}).pixels;
        EXPECT_EQ(cache.overlayView(picture, c.targetWidth, c.targetHeight), view) << c.name;
        EXPECT_EQ(readTexture(record.image)[0], 40) << c.name;
        // A window shrunk below the picture: it reads smaller levels now, so it has them.
        picture.pixels = filledImage(c.width, c.height, {70, 80, 90, 255}).pixels;
        // A 1 x 1 target is smaller than every picture here, so the record gets a full chain of
        // mipCountFor levels holding the new pixels.
        cache.overlayView(picture, 1, 1);
        const Renderer::TextureRecord& shrunk = cache.textures.at(picture.id);
        EXPECT_EQ(shrunk.image.desc.mipCount, Renderer::mipCountFor(c.width, c.height)) << c.name;
        EXPECT_EQ(readTexture(shrunk.image)[0], 70) << c.name;
    }
}

TEST_F(MaterialCacheTest, MeshBuffersHoldTheGpuVertexLayouts) {
    struct Case {
        const char* name;
        bool skinned;
        uint32_t stride;
    };
    // A vertex takes 36 bytes in the static layout and 56 in the skinned one.
    for (const Case& c : {Case{"static", false, 36}, Case{"skinned", true, 56}}) {
        Renderer::Mesh mesh;
        mesh.vertices.resize(3);
        mesh.vertices[2].colour = {1.5f, -0.2f, 0.5f, 1.0f};
        mesh.triangles = {{{0, 1, 2}}};
        mesh.skinned = c.skinned;
        mesh.boneIndices.assign(3, {7, 6, 5, 4});
        mesh.boneWeights.assign(3, {1, 0, 0, 0});
        const Renderer::MeshBuffers& buffers = cache.meshBuffers(mesh);
        EXPECT_EQ(buffers.skinned, c.skinned);
        EXPECT_EQ(buffers.indexCount, 3u);
        ASSERT_EQ(buffers.vertexBuffer.size, 3u * c.stride) << c.name;
        const auto* vertices = static_cast<const uint8_t*>(buffers.vertexBuffer.mapped);
        // The colour at bytes 32..35 of a vertex is clamped to 0..1 and stored as bytes: 1.5 gives
        // 255, -0.2 gives 0, 0.5 gives 128 and 1.0 gives 255.
        EXPECT_EQ(std::vector<uint8_t>(vertices + 2 * c.stride + 32, vertices + 2 * c.stride + 36),
                  (std::vector<uint8_t>{255, 0, 128, 255}))
            << c.name;
        if (c.skinned) {
            // In the skinned layout the bone indices follow the colour, as four bytes at 36..39.
            EXPECT_EQ(std::vector<uint8_t>(vertices + 36, vertices + 40), (std::vector<uint8_t>{7, 6, 5, 4}));
        }
        uint32_t indices[3];
        // Indices are stored as 32-bit values.
        std::memcpy(indices, buffers.indexBuffer.mapped, sizeof indices);
        EXPECT_EQ(indices[2], 2u);
        EXPECT_EQ(&cache.meshBuffers(mesh), &buffers) << "built once";
        cache.releaseMesh(&mesh);
        EXPECT_TRUE(cache.meshes.empty());
    }

    Renderer::Mesh empty;
    const Renderer::MeshBuffers& none = cache.meshBuffers(empty);
    // An empty mesh still gets 4-byte vertex and index buffers, with nothing to draw.
    EXPECT_EQ(none.vertexBuffer.size, 4u);
    EXPECT_EQ(none.indexBuffer.size, 4u);
    EXPECT_EQ(none.indexCount, 0u);
    cache.releaseMesh(nullptr); // not cached: nothing happens
}

// A mesh that always lives in the same storage, as an allocator reusing a freed block would place it.
class ReusedMesh : public Renderer::Mesh {
public:
    // Every instance is placed in the one static block, so only one may live at a time; the test
    // removes the first mesh before making the second. The 64 spare bytes leave room beyond
    // sizeof(Mesh), and the size check guards them.
    static void* operator new(size_t size) {
        EXPECT_LE(size, sizeof storage);
        return storage;
    }
    // Nothing to free, since the storage is static.
    static void operator delete(void*) {}
    alignas(Renderer::Mesh) static inline unsigned char storage[sizeof(Renderer::Mesh) + 64];
};

TEST_F(MaterialCacheTest, MeshDestroyedWithoutReleaseDoesNotLendItsBuffersToTheNextAtItsAddress) {
    Renderer::Scene scene;
    auto* first = static_cast<Renderer::Mesh*>(scene.add(std::unique_ptr<Renderer::Mesh>(new ReusedMesh)));
    first->vertices.resize(3);
    first->triangles = {{{0, 1, 2}}};
    cache.meshBuffers(*first);
    scene.remove(first->id); // no release: the cache still holds the buffers under this address

    auto* second = static_cast<Renderer::Mesh*>(scene.add(std::unique_ptr<Renderer::Mesh>(new ReusedMesh)));
    ASSERT_EQ(second, first) << "the test allocator puts the new mesh where the old one was";
    second->vertices.resize(4);
    second->vertices[3].position = {9, 8, 7};
    second->triangles = {{{0, 1, 2}}, {{0, 2, 3}}};
    const Renderer::MeshBuffers& buffers = cache.meshBuffers(*second);
    // The entity id in the record tells the two meshes at one address apart, so the buffers are
    // rebuilt for the second mesh: 6 indices and 4 vertices of 36 bytes.
    EXPECT_EQ(buffers.entityId, second->id);
    EXPECT_EQ(buffers.indexCount, 6u);
    ASSERT_EQ(buffers.vertexBuffer.size, 4u * 36);
    float x;
    // Position is the first field of a vertex. The fourth vertex starts at 3*36 = 108 bytes, and
    // its x is 9.
    std::memcpy(&x, static_cast<const uint8_t*>(buffers.vertexBuffer.mapped) + 3 * 36, sizeof x);
    EXPECT_EQ(x, 9.0f);
    EXPECT_EQ(cache.meshes.size(), 1u) << "the stale record was replaced";
    // Had the old buffers been dropped without being destroyed, the validation layer would report
    // them when the device closes.
    cache.releaseMesh(second);
}

} // namespace
