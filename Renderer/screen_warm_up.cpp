/*
 * Records and submits one warm-up frame that runs the composite pass's pipelines, then holds the
 * resources that frame uses until finish waits for it. start builds an 8 x 8 target with its own
 * render pass and framebuffer, plus a one-quad vertex buffer. It records the composite draw, then
 * each UI pipeline with each material set, and submits without waiting. finish runs from start,
 * from the destructor or on its own; it waits through the SubmittedCommands reset before
 * destroying anything the frame could still read.
 */
#include "Renderer/screen_warm_up.h"

#include "Renderer/composite_pass.h"
#include "Renderer/lighting_pass.h"
#include "Renderer/material_cache.h"
#include "Renderer/pass_utils.h"
#include "Renderer/pipelines.h"
#include "Renderer/ui_batches.h"
#include "Renderer/vulkan_device.h"

#include <array>

namespace Renderer {

namespace {

constexpr uint32_t kSide = 8;

} // namespace

void ScreenWarmUp::start(const VulkanDevice& gpu, LightingPass& lighting, const CompositePass& composite,
                         MaterialCache& materials) {
    // A warm-up already in flight is waited for and freed first, so its handles are not
    // overwritten.
    finish();
    m_device = &gpu;
    // The composite pass's own render pass, so that its pipelines draw here as they do on screen.
    SingleAttachmentPass pass;
    pass.format = gpu.swapchainFormat;
    // The target's earlier contents are never used, so they need not be loaded.
    pass.load = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
    pass.present = true;
    m_renderPass = createSingleAttachmentPass(gpu.device, pass, "vkCreateRenderPass(warm-up)");
    ImageDesc desc;
    desc.width = desc.height = kSide;
    desc.format = gpu.swapchainFormat;
    desc.usage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    m_target = createImage(gpu, desc);
    m_framebuffer = createFramebuffer(gpu.device, m_renderPass, {m_target.view}, kSide, kSide,
                                      "vkCreateFramebuffer(warm-up)");

    // A quad over the whole 0..1 rect and texture in opaque white, written as kVerticesPerUiQuad
    // UI vertices.
    UiQuad quad;
    quad.rect = {0.0f, 0.0f, 1.0f, 1.0f};
    quad.uvRect = {0.0f, 0.0f, 1.0f, 1.0f};
    quad.colour = rgba(255, 255, 255, 255);
    std::array<UiVertex, kVerticesPerUiQuad> vertices;
    writeUiQuadVertices(quad, vertices.data());
    m_vertices = createBuffer(gpu, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT, sizeof(vertices), vertices.data());

    m_commands = std::make_unique<SubmittedCommands>(gpu);
    VkCommandBuffer commands = m_commands->commands();
    lighting.recordBlack(commands);
    VkRenderPassBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
    begin.renderPass = m_renderPass;
    begin.framebuffer = m_framebuffer;
    begin.renderArea.extent = {kSide, kSide};
    vkCmdBeginRenderPass(commands, &begin, VK_SUBPASS_CONTENTS_INLINE);
    setViewportScissor(commands, kSide, kSide);
    vkCmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, composite.compositePipeline);
    vkCmdBindDescriptorSets(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, composite.compositeLayout, 0, 1,
                            &composite.set, 0, nullptr);
    // The composite pipeline draws three vertices with no vertex buffer bound; the UI quad buffer
    // is bound only afterwards.
    vkCmdDraw(commands, 3, 1, 0, 0);
    VkDeviceSize offset = 0;
    vkCmdBindVertexBuffers(commands, 0, 1, &m_vertices.buffer, &offset);
    // The UI pipelines take one float push constant at offset 0, given as 1 here.
    const float brightness = 1.0f;
    // Two pipelines times two material sets give four draws, so each UI blend runs once with each
    // set.
    for (VkPipeline pipeline : {composite.uiAlphaPipeline, composite.uiAdditivePipeline}) {
        vkCmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline);
        for (VkDescriptorSet set : {materials.materialSet(nullptr), materials.plainMaterialSet(nullptr)}) {
            vkCmdBindDescriptorSets(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, composite.uiLayout, 0, 1, &set,
                                    0, nullptr);
            vkCmdPushConstants(commands, composite.uiLayout,
                               VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT, 0, sizeof(float),
                               &brightness);
            vkCmdDraw(commands, kVerticesPerUiQuad, 1, 0, 0);
        }
    }
    vkCmdEndRenderPass(commands);
    m_commands->submit();
}

void ScreenWarmUp::finish() {
    // m_commands is set only by start, so finish without a prior start, or a second finish,
    // returns before touching m_device.
    if (!m_commands)
        return;
    m_commands.reset(); // waits for the frame
    vkDestroyFramebuffer(m_device->device, m_framebuffer, nullptr);
    vkDestroyRenderPass(m_device->device, m_renderPass, nullptr);
    destroyImage(*m_device, m_target);
    destroyBuffer(*m_device, m_vertices);
    m_framebuffer = VK_NULL_HANDLE;
    m_renderPass = VK_NULL_HANDLE;
}

} // namespace Renderer
