/*
 * Turns a PipelineDesc into a Vulkan graphics pipeline and supplies the small helpers around it.
 * createGraphicsPipeline loads each named shader through shaderPath, readSpirv and
 * loadShaderModule. It maps the vertex format to a binding and attributes with vertexLayout, and
 * the blend mode to one attachment state with blendState. All remaining state is the same for
 * every pipeline. Viewport and scissor are always dynamic, so recording must set them
 * (setViewportScissor does) before drawing. Shader and pipeline failures log a line and abort the
 * process, so those functions return only created handles; the layout helpers report through
 * vkCheck instead.
 */
#include "Renderer/pipelines.h"
#include "Engine/paths.h"

#include "Renderer/gpu_utils.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>

namespace Renderer {

namespace {

// Writes the line to standard error and ends the process; being noreturn, the checks that call it
// need no return path after it.
[[noreturn]] void abortWith(const std::string& line) {
    std::cerr << line << std::endl;
    std::abort();
}

// A vertex buffer's stride and attribute descriptions; a stride of 0 means no vertex input at all.
struct VertexLayout {
    uint32_t stride = 0;
    std::vector<VkVertexInputAttributeDescription> attributes;
};

// Offsets follow the packed field sizes: position (12 bytes) at 0, normal at 12, two texture
// floats at 24 and a 4-byte colour at 32, giving 36. Skinned adds four bone-index bytes at 36 and
// four weight floats at 40, so 40 + 16 = 56. All attributes read binding 0, with locations
// counting up from 0.
VertexLayout vertexLayout(uint32_t format) {
    const VkVertexInputAttributeDescription position3{0, 0, VK_FORMAT_R32G32B32_SFLOAT, 0};
    const VkVertexInputAttributeDescription normal{1, 0, VK_FORMAT_R32G32B32_SFLOAT, 12};
    const VkVertexInputAttributeDescription texCoord{2, 0, VK_FORMAT_R32G32_SFLOAT, 24};
    const VkVertexInputAttributeDescription colour{3, 0, VK_FORMAT_R8G8B8A8_UNORM, 32};
    switch (format) {
    case kVertexStatic:
        return {36, {position3, normal, texCoord, colour}};
    case kVertexSkinned:
        return {56,
                {position3,
                 normal,
                 texCoord,
                 colour,
                 {4, 0, VK_FORMAT_R8G8B8A8_UINT, 36},
                 {5, 0, VK_FORMAT_R32G32B32A32_SFLOAT, 40}}};
    // UI vertices are 2D: two position floats at 0, two texture floats at 8 and the colour at 16,
    // so 8 + 8 + 4 = 20.
    case kVertexUi:
        return {20,
                {{0, 0, VK_FORMAT_R32G32_SFLOAT, 0},
                 {1, 0, VK_FORMAT_R32G32_SFLOAT, 8},
                 {2, 0, VK_FORMAT_R8G8B8A8_UNORM, 16}}};
    // kVertexNone and any unknown value give stride 0, which createGraphicsPipeline takes as no
    // vertex buffer.
    default:
        return {};
    }
}

// Every mode writes all four channels. Each starts from additive colour and alpha operations whose
// alpha factors (zero source, one destination) keep the destination alpha, and the cases change
// only what differs.
VkPipelineColorBlendAttachmentState blendState(uint32_t mode) {
    VkPipelineColorBlendAttachmentState state{};
    state.colorWriteMask = VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT |
                           VK_COLOR_COMPONENT_A_BIT;
    state.colorBlendOp = VK_BLEND_OP_ADD;
    state.alphaBlendOp = VK_BLEND_OP_ADD;
    state.srcAlphaBlendFactor = VK_BLEND_FACTOR_ZERO;
    state.dstAlphaBlendFactor = VK_BLEND_FACTOR_ONE;
    switch (mode) {
    case kBlendAlpha:
        state.blendEnable = VK_TRUE;
        state.srcColorBlendFactor = VK_BLEND_FACTOR_SRC_ALPHA;
        state.dstColorBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
        break;
    case kBlendAdditive:
        state.blendEnable = VK_TRUE;
        state.srcColorBlendFactor = VK_BLEND_FACTOR_SRC_ALPHA;
        state.dstColorBlendFactor = VK_BLEND_FACTOR_ONE;
        break;
    // Colour becomes destination times source colour. Vulkan ignores the factors of a MIN
    // operation, so the alpha result is the smaller of source and destination alpha.
    case kBlendMultiply:
        state.blendEnable = VK_TRUE;
        state.srcColorBlendFactor = VK_BLEND_FACTOR_ZERO;
        state.dstColorBlendFactor = VK_BLEND_FACTOR_SRC_COLOR;
        state.srcAlphaBlendFactor = VK_BLEND_FACTOR_ONE;
        state.dstAlphaBlendFactor = VK_BLEND_FACTOR_ONE;
        state.alphaBlendOp = VK_BLEND_OP_MIN;
        break;
    // kBlendOff and unknown modes switch blending off; the factors are reset to pass-through
    // values, though with blending off they are not applied.
    default:
        state.blendEnable = VK_FALSE;
        state.srcColorBlendFactor = VK_BLEND_FACTOR_ONE;
        state.dstColorBlendFactor = VK_BLEND_FACTOR_ZERO;
        state.srcAlphaBlendFactor = VK_BLEND_FACTOR_ONE;
        state.dstAlphaBlendFactor = VK_BLEND_FACTOR_ZERO;
        break;
    }
    return state;
}

} // namespace

// generic_u8string gives '/' separators in UTF-8; its char8_t bytes are copied unchanged into a
// std::string, so non-ASCII folders keep their encoding.
std::string shaderPath(const std::string& fileName) {
    std::u8string folder = Engine::executableDirectory().generic_u8string();
    if (folder.empty())
        return fileName;
    return std::string(folder.begin(), folder.end()) + "/" + fileName;
}

// Opening at the end (ios::ate) makes tellg the file size; tellg yields -1 on failure, which the
// size check catches. SPIR-V is a stream of 32-bit words, so a size that is not a multiple of 4 is
// refused. Reading into a uint32_t vector gives the buffer the word alignment pCode needs; a
// 100-byte file gives 25 words.
std::vector<uint32_t> readSpirv(const std::string& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        abortWith("[Vulkan] cannot open shader " + path);
    std::streamoff size = file.tellg();
    if (size <= 0 || size % 4 != 0)
        abortWith("[Vulkan] invalid SPIR-V " + path);
    std::vector<uint32_t> words(static_cast<size_t>(size) / 4);
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(words.data()), size))
        abortWith("[Vulkan] invalid SPIR-V " + path);
    return words;
}

VkShaderModule loadShaderModule(VkDevice device, const char* fileName) {
    std::vector<uint32_t> words = readSpirv(shaderPath(fileName));
    VkShaderModuleCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO;
    // codeSize is in bytes, four per word.
    info.codeSize = words.size() * 4;
    info.pCode = words.data();
    VkShaderModule module = VK_NULL_HANDLE;
    VkResult result = vkCreateShaderModule(device, &info, nullptr, &module);
    if (result != VK_SUCCESS)
        abortWith(std::string("[Vulkan] ") + fileName + " failed (VkResult " + std::to_string(result) + ")");
    return module;
}

// Everything the create info points at (stages, vertex layout, blend attachments, dynamic states)
// lives in this stack frame, so it stays valid through the vkCreateGraphicsPipelines call.
VkPipeline createGraphicsPipeline(VkDevice device, const PipelineDesc& desc, VkPipelineCache cache) {
    std::vector<VkShaderModule> modules{loadShaderModule(device, desc.vertexShader)};
    if (desc.fragmentShader)
        modules.push_back(loadShaderModule(device, desc.fragmentShader));

    std::vector<VkPipelineShaderStageCreateInfo> stages;
    for (size_t i = 0; i < modules.size(); ++i) {
        VkPipelineShaderStageCreateInfo stage{};
        stage.sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
        // The vertex module is always first in modules, so index 0 is the vertex stage; index 1,
        // present only with a fragment shader, is the fragment stage. Both enter at main.
        stage.stage = i == 0 ? VK_SHADER_STAGE_VERTEX_BIT : VK_SHADER_STAGE_FRAGMENT_BIT;
        stage.module = modules[i];
        stage.pName = "main";
        stages.push_back(stage);
    }

    VertexLayout layout = vertexLayout(desc.vertexFormat);
    VkVertexInputBindingDescription binding{0, layout.stride, VK_VERTEX_INPUT_RATE_VERTEX};
    VkPipelineVertexInputStateCreateInfo vertexInput{};
    vertexInput.sType = VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO;
    // With stride 0 the vertex input state stays empty and nothing is read from a buffer; the
    // binding's address is taken only when it is used.
    if (layout.stride != 0) {
        vertexInput.vertexBindingDescriptionCount = 1;
        vertexInput.pVertexBindingDescriptions = &binding;
        vertexInput.vertexAttributeDescriptionCount = static_cast<uint32_t>(layout.attributes.size());
        vertexInput.pVertexAttributeDescriptions = layout.attributes.data();
    }

    VkPipelineInputAssemblyStateCreateInfo inputAssembly{};

    inputAssembly.sType = VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO;
    inputAssembly.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;

    VkPipelineViewportStateCreateInfo viewport{};

    viewport.sType = VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO;
    // Only counts are given, with no viewport or scissor arrays, because both are dynamic states
    // below and are set while recording.
    viewport.viewportCount = 1;
    viewport.scissorCount = 1;

    VkPipelineRasterizationStateCreateInfo raster{};

    raster.sType = VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO;
    raster.polygonMode = VK_POLYGON_MODE_FILL;
    // No face is culled, so both windings draw.
    raster.cullMode = VK_CULL_MODE_NONE;
    raster.frontFace = VK_FRONT_FACE_COUNTER_CLOCKWISE;
    raster.lineWidth = 1.0f;
    raster.depthBiasEnable = desc.depthBias ? VK_TRUE : VK_FALSE;

    VkPipelineMultisampleStateCreateInfo multisample{};

    multisample.sType = VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO;
    multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;

    VkPipelineDepthStencilStateCreateInfo depth{};

    depth.sType = VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO;
    depth.depthTestEnable = desc.depthTest ? VK_TRUE : VK_FALSE;
    depth.depthWriteEnable = desc.depthWrite ? VK_TRUE : VK_FALSE;
    // Less-or-equal lets a fragment at exactly the stored depth pass the test.
    depth.depthCompareOp = VK_COMPARE_OP_LESS_OR_EQUAL;

    // Every colour attachment gets the same blend state; a count of 0 gives a pipeline with no
    // colour output.
    std::vector<VkPipelineColorBlendAttachmentState> attachments(desc.colourAttachmentCount,
                                                                 blendState(desc.blendMode));
    VkPipelineColorBlendStateCreateInfo blend{};
    blend.sType = VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO;
    blend.attachmentCount = static_cast<uint32_t>(attachments.size());
    blend.pAttachments = attachments.data();

    std::vector<VkDynamicState> dynamicStates{VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
    // With depth bias enabled its values are dynamic too, so recording must set them.
    if (desc.depthBias)
        dynamicStates.push_back(VK_DYNAMIC_STATE_DEPTH_BIAS);
    VkPipelineDynamicStateCreateInfo dynamic{};
    dynamic.sType = VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO;
    dynamic.dynamicStateCount = static_cast<uint32_t>(dynamicStates.size());
    dynamic.pDynamicStates = dynamicStates.data();

    VkGraphicsPipelineCreateInfo info{};

    info.sType = VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO;
    info.stageCount = static_cast<uint32_t>(stages.size());
    info.pStages = stages.data();
    info.pVertexInputState = &vertexInput;
    info.pInputAssemblyState = &inputAssembly;
    info.pViewportState = &viewport;
    info.pRasterizationState = &raster;
    info.pMultisampleState = &multisample;
    info.pDepthStencilState = &depth;
    info.pColorBlendState = &blend;
    info.pDynamicState = &dynamic;
    info.layout = desc.layout;
    info.renderPass = desc.renderPass;
    info.subpass = 0;
    VkPipeline pipeline = VK_NULL_HANDLE;
    VkResult result = vkCreateGraphicsPipelines(device, cache, 1, &info, nullptr, &pipeline);
    if (result != VK_SUCCESS)
        abortWith(std::string("[Vulkan] ") + desc.vertexShader + " failed (VkResult " +
                  std::to_string(result) + ")");

    // Vulkan allows shader modules to be destroyed once pipelines built from them exist. This
    // point is reached only on success, since failure aborts above.
    for (VkShaderModule module : modules)
        vkDestroyShaderModule(device, module, nullptr);
    return pipeline;
}

// Each binding holds one descriptor and no immutable samplers.
VkDescriptorSetLayoutBinding layoutBinding(uint32_t binding, VkDescriptorType type,
                                           VkShaderStageFlags stages) {
    return {binding, type, 1, stages, nullptr};
}

VkDescriptorSetLayout createDescriptorSetLayout(VkDevice device,
                                                const std::vector<VkDescriptorSetLayoutBinding>& bindings) {
    VkDescriptorSetLayoutCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO;
    info.bindingCount = static_cast<uint32_t>(bindings.size());
    info.pBindings = bindings.data();
    VkDescriptorSetLayout layout = VK_NULL_HANDLE;
    vkCheck(vkCreateDescriptorSetLayout(device, &info, nullptr, &layout), "vkCreateDescriptorSetLayout");
    return layout;
}

VkPipelineLayout createPipelineLayout(VkDevice device, const std::vector<VkDescriptorSetLayout>& setLayouts,
                                      uint32_t pushConstantSize) {
    // The range is declared outside the if, so the pointer taken below stays valid until
    // vkCreatePipelineLayout.
    VkPushConstantRange range{VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT, 0, pushConstantSize};
    VkPipelineLayoutCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
    info.setLayoutCount = static_cast<uint32_t>(setLayouts.size());
    info.pSetLayouts = setLayouts.data();
    if (pushConstantSize != 0) {
        info.pushConstantRangeCount = 1;
        info.pPushConstantRanges = &range;
    }
    VkPipelineLayout layout = VK_NULL_HANDLE;
    vkCheck(vkCreatePipelineLayout(device, &info, nullptr, &layout), "vkCreatePipelineLayout");
    return layout;
}

// Every pipeline from createGraphicsPipeline leaves viewport and scissor dynamic, so this is
// recorded before drawing with one.
void setViewportScissor(VkCommandBuffer commands, uint32_t width, uint32_t height) {
    VkViewport viewport{0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f, 1.0f};
    VkRect2D scissor{{0, 0}, {width, height}};
    vkCmdSetViewport(commands, 0, 1, &viewport);
    vkCmdSetScissor(commands, 0, 1, &scissor);
}

} // namespace Renderer
