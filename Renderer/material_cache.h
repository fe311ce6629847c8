#pragma once

#include "Renderer/gpu_utils.h"
#include "Renderer/rgba_image.h"

#include <vulkan/vulkan.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Renderer {

class Mesh;
struct VulkanDevice;

struct MeshBuffers {
    GpuBuffer vertexBuffer;
    GpuBuffer indexBuffer;
    uint32_t indexCount = 0;
    bool skinned = false; // 56-byte skinned vertices, else 36-byte static ones
    // The entity the buffers were built for. Records are keyed by the mesh's address, and a mesh
    // destroyed without a release can be followed by another at the same address.
    uint32_t entityId = 0;
};

struct TextureRecord {
    GpuImage image; // null handles when the upload failed
    VkDescriptorSet set = VK_NULL_HANDLE;
    VkDescriptorPool pool = VK_NULL_HANDLE;
    // The image with the plain sampler, made the first time a draw asks for it.
    VkDescriptorSet plainSet = VK_NULL_HANDLE;
    VkDescriptorPool plainPool = VK_NULL_HANDLE;
};

constexpr uint32_t kStaticVertexSize = 36;
constexpr uint32_t kSkinnedVertexSize = 56;
constexpr uint32_t kMaxTextureSide = 8192;

// floor(log2(max(width, height))) + 1.
uint32_t mipCountFor(uint32_t width, uint32_t height);
// Whether a picture stretched over a target of the given size is drawn smaller than it is, and so
// samples its smaller levels; drawn at or above its own size it reads level 0 alone.
bool overlayShrinks(uint32_t width, uint32_t height, uint32_t targetWidth, uint32_t targetHeight);
// A colour component in [0, 1] as a byte: 0.5 gives 128.
uint8_t packColourComponent(float value);
// The vertex and index bytes of a mesh as the GPU reads them.
std::vector<uint8_t> meshVertexData(const Mesh& mesh);
std::vector<uint32_t> meshIndexData(const Mesh& mesh);

// Levels 1 to mipCount - 1 of a picture whose sides are powers of two, one after another: each texel
// is the rounded mean of the rounded means of the two pairs across the larger level's 2 x 2 block
// (a side already 1 repeats its texel), as a software driver's linear blits give them.
std::vector<uint8_t> halvedLevels(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t height,
                                  uint32_t mipCount);

// Records the mip chain of an image whose levels are all in the transfer-destination layout with
// level 0 filled; afterwards every level is shader-read-only.
void generateMips(VkCommandBuffer commands, VkImage image, uint32_t width, uint32_t height,
                  uint32_t mipCount);

// GPU copies of the scene's textures and meshes, made the first time a frame needs them and kept
// until released.
class MaterialCache {
public:
    // Whether init() waits for the fallback texture's pixels or leaves them to startFallbackUpload().
    enum class FallbackUpload { Wait, Later };

    void init(const VulkanDevice& gpu, FallbackUpload upload = FallbackUpload::Wait);
    // Sends the fallback texture's pixels to the queue without waiting for them (init with Later):
    // a software driver compiles its copy and blit code on the first upload, and that then runs
    // beside whatever the caller does next. Draws submitted afterwards come after it on the queue.
    void startFallbackUpload();
    // Waits for an upload sent without waiting and frees what it used.
    void finishUploads();
    void destroy();

    const MeshBuffers& meshBuffers(const Mesh& mesh);
    TextureRecord& texture(const RgbaImage& image);
    // The set to bind for a draw with the image: the fallback's for null, id 0 or a failed upload.
    VkDescriptorSet materialSet(const RgbaImage* image);
    // The same with the plain sampler, for draws that never shrink the image: there anisotropic
    // filtering gives the same colours, and a software driver spends much of a frame on it.
    VkDescriptorSet plainMaterialSet(const RgbaImage* image);
    // The view of the image with its current pixels uploaded again, for a picture stretched over a
    // target of the given size. Its smaller levels are built only when the picture shrinks on that
    // target (overlayShrinks); one uploaded without them is uploaded again with them once its target
    // shrinks below it.
    VkImageView overlayView(const RgbaImage& image, uint32_t targetWidth, uint32_t targetHeight);
    void releaseMesh(const Mesh* mesh);
    void releaseTexture(uint32_t imageId);

    // Without `smallerLevels` the texture has level 0 alone.
    bool uploadTexture(const RgbaImage& image, TextureRecord& record, bool smallerLevels = true);
    void allocateSet(TextureRecord& record);
    // Allocates a set with the sampler reading the image view; `pool` receives the pool it came from.
    VkDescriptorSet allocateSet(VkSampler with, VkImageView view, VkDescriptorPool& pool);
    void releaseTextureRecord(TextureRecord& record);

    const VulkanDevice* device = nullptr;
    VkSampler sampler = VK_NULL_HANDLE;
    VkSampler plainSampler = VK_NULL_HANDLE; // the sampler without anisotropic filtering
    VkDescriptorSetLayout setLayout = VK_NULL_HANDLE;
    std::vector<VkDescriptorPool> pools;
    std::unordered_map<const Mesh*, MeshBuffers> meshes;
    std::unordered_map<uint32_t, TextureRecord> textures;
    RgbaImage fallbackImage;
    TextureRecord fallbackTexture;

private:
    void destroyMeshBuffers(MeshBuffers& buffers);
    // Copies pixels of the image's size into level 0 of an image whose levels are in `from`.
    void writePixels(const RgbaImage& image, const GpuImage& target, VkImageLayout from);
    // The staging buffer for the image's pixels, followed by its smaller levels when they are made
    // here (levelsMadeHere).
    GpuBuffer stagePixels(const RgbaImage& image, const GpuImage& target);
    // Whether the target's smaller levels are made on the processor rather than by blits: a software
    // driver blits on the processor too, through code it compiles on first use.
    bool levelsMadeHere(const GpuImage& target) const;
    // Records that copy (and the levels below it) from a staging buffer stagePixels made.
    void recordPixels(VkCommandBuffer commands, const GpuBuffer& staging, const GpuImage& target,
                      VkImageLayout from);
    bool createTexture(const RgbaImage& image, TextureRecord& record, bool smallerLevels = true);
    VkDescriptorSet allocateEmptySet(VkDescriptorPool& pool);

    // The fallback's upload while it runs without being waited for.
    std::unique_ptr<SubmittedCommands> m_pendingCommands;
    GpuBuffer m_pendingStaging;
};

} // namespace Renderer
