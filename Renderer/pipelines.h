#pragma once

#include <vulkan/vulkan.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Renderer {

// The vertex layouts of vertex buffers (binding 0, per vertex).
enum VertexFormat : uint32_t {
    kVertexNone = 0,    // no vertex buffer: the program builds its vertices from the index
    kVertexStatic = 1,  // 36 bytes: position, normal, texture coordinates, RGBA8 colour
    kVertexSkinned = 2, // 56 bytes: as static, then four bone indices (bytes) and four weights
    kVertexUi = 3,      // 20 bytes: position, texture coordinates, RGBA8 colour
};

enum BlendMode : uint32_t {
    kBlendOff = 0,
    kBlendAlpha = 1,    // colour by source alpha, destination alpha kept
    kBlendAdditive = 2, // colour added by source alpha, destination alpha kept
    kBlendMultiply = 3, // colour multiplied by the source colour, smaller alpha kept
};

// What a pass chooses for one of its pipelines; everything else is the same for every pipeline.
struct PipelineDesc {
    const char* vertexShader = nullptr;   // file name next to the executable, required
    const char* fragmentShader = nullptr; // null: no fragment stage
    uint32_t vertexFormat = kVertexNone;
    VkRenderPass renderPass = VK_NULL_HANDLE; // used in subpass 0
    VkPipelineLayout layout = VK_NULL_HANDLE;
    uint32_t colourAttachmentCount = 0; // 0 to 8
    uint32_t blendMode = kBlendOff;
    bool depthTest = false;
    bool depthWrite = false;
    bool depthBias = false; // the bias values are set when recording
};

// The graphics pipeline of the description, built through the cache when one is given; the caller
// destroys it.
VkPipeline createGraphicsPipeline(VkDevice device, const PipelineDesc& desc,
                                  VkPipelineCache cache = VK_NULL_HANDLE);

// Where a shader file is looked up: the executable's folder, "/" and the name (the name alone when
// the folder is unknown).
std::string shaderPath(const std::string& fileName);
// The words of a SPIR-V file; aborts with a log line when the file cannot be opened, is empty or its
// size is not a multiple of four bytes.
std::vector<uint32_t> readSpirv(const std::string& path);
// The shader module of a file next to the executable; the caller destroys it.
VkShaderModule loadShaderModule(VkDevice device, const char* fileName);

VkDescriptorSetLayoutBinding layoutBinding(uint32_t binding, VkDescriptorType type,
                                           VkShaderStageFlags stages);
VkDescriptorSetLayout createDescriptorSetLayout(VkDevice device,
                                                const std::vector<VkDescriptorSetLayoutBinding>& bindings);
// One push-constant range for the vertex and fragment stages from offset 0, none when the size is 0.
VkPipelineLayout createPipelineLayout(VkDevice device, const std::vector<VkDescriptorSetLayout>& setLayouts,
                                      uint32_t pushConstantSize);

// Viewport (depth 0 to 1) and scissor covering width x height from the origin.
void setViewportScissor(VkCommandBuffer commands, uint32_t width, uint32_t height);

} // namespace Renderer
