/*
 * Sets up the GPU tests. GpuTest opens a VulkanDevice with the validation layer and hands back
 * what it wrote to stderr. RendererTest initialises a whole VulkanRenderer and renders two frames,
 * reading the second back into lastFrame. The free helpers build raw Vulkan objects for tests that
 * skip the renderer: a clearing render pass with one attachment, its framebuffer and begin call,
 * an offscreen RGBA8 target, a copy of that target into host bytes, pixel lookup in those bytes, a
 * 64x64 test image and a pool holding one descriptor set. A typical use clears a target with
 * createClearPass, createFramebuffer and beginPass, moves it to the transfer-source layout, then
 * calls readBack and pixel. Failed Vulkan calls go through vkCheck, which aborts the program.
 */
#include "gpu_fixture.h"

#include <dlfcn.h>
#include <utility>

namespace GpuTesting {

namespace {

// The software driver keeps caches reachable only from its own globals; when the instance is
// destroyed the loader unloads it and the leak checker would report those caches at exit, without
// a module to suppress them by. Keeping the driver loaded for the life of the test program leaves
// them reachable.
const bool driverPinned = [] { return dlopen("libvulkan_lvp.so", RTLD_LAZY | RTLD_NODELETE) != nullptr; }();

} // namespace

std::string GpuTest::openDevice() {
    Renderer::WindowConfig config;
    config.width = kWindowWidth;
    config.height = kWindowHeight;
    config.validation = true;
    ::testing::internal::CaptureStderr();
    bool opened = gpu.open(config);
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(opened) << log;
    return log;
}

void RendererTest::SetUp() {
    Renderer::WindowConfig config;
    config.width = kWindowWidth;
    config.height = kWindowHeight;
    config.validation = true;
    // A failed ASSERT stops SetUp and gtest skips the test body, but TearDown still runs and calls
    // shutdown.
    ASSERT_TRUE(renderer.init(config));
}

void RendererTest::frames(const Renderer::Scene& scene, const std::vector<Renderer::UiQuad>& quads) {
    // Cleared first, so a call that stops partway leaves no picture from an earlier call.
    lastFrame = {};
    // The first frame is rendered and ended with no readback. The readback is requested on the
    // second frame, after render and before endFrame.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(renderer.beginFrame());
        renderer.render(scene, quads);
        if (i == 1) {
            // A failing ASSERT here returns from frames only, not from the calling test, and
            // leaves lastFrame cleared with no picture.
            ASSERT_TRUE(renderer.requestReadback());
        }
        renderer.endFrame();
    }
    Renderer::RgbPicture picture = renderer.takeReadback();
    lastFrame.width = picture.width;
    lastFrame.height = picture.height;
    lastFrame.rgb = std::move(picture.rgb);
    // An empty rgb means takeReadback returned nothing; the error string records that for the test
    // to print.
    if (lastFrame.rgb.empty())
        lastFrame.error = "the frame was not read back";
}

VkRenderPass createClearPass(VkDevice device, VkFormat format, VkImageLayout finalLayout) {
    VkAttachmentDescription attachment{};
    attachment.format = format;
    attachment.samples = VK_SAMPLE_COUNT_1_BIT;
    attachment.loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
    attachment.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    attachment.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
    attachment.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    // Starting from the undefined layout discards the old contents, which the clear load op makes
    // harmless.
    attachment.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    attachment.finalLayout = finalLayout;
    VkAttachmentReference reference{0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
    VkSubpassDescription subpass{};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = 1;
    subpass.pColorAttachments = &reference;
    // The first dependency makes this pass's colour writes wait for earlier colour-output work.
    // The second makes a later transfer wait for those writes, so a copy made after the pass reads
    // the cleared pixels.
    VkSubpassDependency dependencies[2] = {
        {VK_SUBPASS_EXTERNAL, 0, VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
         VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, 0, VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT, 0},
        {0, VK_SUBPASS_EXTERNAL, VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
         VK_PIPELINE_STAGE_TRANSFER_BIT, VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT, VK_ACCESS_TRANSFER_READ_BIT,
         0},
    };
    VkRenderPassCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO;
    info.attachmentCount = 1;
    info.pAttachments = &attachment;
    info.subpassCount = 1;
    info.pSubpasses = &subpass;
    info.dependencyCount = 2;
    info.pDependencies = dependencies;
    VkRenderPass pass = VK_NULL_HANDLE;
    Renderer::vkCheck(vkCreateRenderPass(device, &info, nullptr, &pass), "vkCreateRenderPass(test)");
    return pass;
}

VkFramebuffer createFramebuffer(VkDevice device, VkRenderPass pass, const std::vector<VkImageView>& views,
                                uint32_t width, uint32_t height) {
    VkFramebufferCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO;
    info.renderPass = pass;
    // The attachment count comes from views, so the list must match the pass's attachments: one
    // for a pass from createClearPass.
    info.attachmentCount = static_cast<uint32_t>(views.size());
    info.pAttachments = views.data();
    info.width = width;
    info.height = height;
    info.layers = 1;
    VkFramebuffer framebuffer = VK_NULL_HANDLE;
    Renderer::vkCheck(vkCreateFramebuffer(device, &info, nullptr, &framebuffer), "vkCreateFramebuffer(test)");
    return framebuffer;
}

void beginPass(VkCommandBuffer commands, VkRenderPass pass, VkFramebuffer framebuffer, uint32_t width,
               uint32_t height, const std::array<float, 4>& clearColour) {
    // One clear value, for attachment 0, the only attachment createClearPass declares. The caller
    // must end the pass itself.
    VkClearValue clear{};
    for (int i = 0; i < 4; ++i)
        clear.color.float32[i] = clearColour[i];
    VkRenderPassBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
    begin.renderPass = pass;
    begin.framebuffer = framebuffer;
    // The render area covers the whole target from the origin.
    begin.renderArea = {{0, 0}, {width, height}};
    begin.clearValueCount = 1;
    begin.pClearValues = &clear;
    vkCmdBeginRenderPass(commands, &begin, VK_SUBPASS_CONTENTS_INLINE);
}

Renderer::GpuImage createTarget(const Renderer::VulkanDevice& gpu, uint32_t width, uint32_t height) {
    Renderer::ImageDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = VK_FORMAT_R8G8B8A8_UNORM;
    // Colour-attachment usage lets a pass draw into the target, and transfer-source usage lets
    // readBack copy it out. It is not made for sampling.
    desc.usage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT;
    return Renderer::createImage(gpu, desc);
}

std::vector<uint8_t> readBack(const Renderer::VulkanDevice& gpu, const Renderer::GpuImage& image) {
    const uint32_t width = image.desc.width, height = image.desc.height;
    // Four bytes per texel, so a 16 x 8 target needs 512 bytes.
    Renderer::GpuBuffer buffer =
        Renderer::createBuffer(gpu, VK_BUFFER_USAGE_TRANSFER_DST_BIT, width * height * 4);
    {
        Renderer::OneShotCommands oneShot(gpu);
        VkBufferImageCopy region{};
        // bufferRowLength and bufferImageHeight stay 0, so rows are packed tightly at width*4
        // bytes each. The image must already be in TRANSFER_SRC_OPTIMAL.
        region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
        region.imageExtent = {width, height, 1};
        vkCmdCopyImageToBuffer(oneShot.commands(), image.image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                               buffer.buffer, 1, &region);
    }
    // The mapped bytes are read only after the OneShotCommands scope has closed. The buffer is
    // destroyed once they are copied into the vector.
    const uint8_t* bytes = static_cast<const uint8_t*>(buffer.mapped);
    std::vector<uint8_t> rgba(bytes, bytes + width * height * 4);
    Renderer::destroyBuffer(gpu, buffer);
    return rgba;
}

std::array<int, 4> pixel(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t x, uint32_t y) {
    // The row index is widened to size_t before multiplying. With width 16, x 3 and y 2 the offset
    // is (2*16 + 3)*4 = 140, the first byte of that texel. x must be below width and y must lie
    // inside the read-back.
    const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

Renderer::RgbaImage columnImage(const std::function<std::array<uint8_t, 3>(uint32_t x)>& column) {
    Renderer::RgbaImage image;
    image.setSize(64, 64);
    image.pixels.resize(64 * 64 * 4);
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            // column is called once per texel, 64 times for each x, so it must give the same
            // colour for a given x every time.
            const std::array<uint8_t, 3> rgb = column(x);
            uint8_t* p = &image.pixels[(y * 64 + x) * 4];
            p[0] = rgb[0];
            p[1] = rgb[1];
            p[2] = rgb[2];
            p[3] = 255;
        }
    return image;
}

OneSet allocateOneSet(VkDevice device, VkDescriptorSetLayout layout, VkDescriptorType type, uint32_t count) {
    OneSet one;
    // The pool allows exactly one set and count descriptors of a single type. It therefore fits
    // only a layout whose bindings are all of that type and add up to no more than count. The
    // caller destroys the pool.
    VkDescriptorPoolSize size{type, count};
    VkDescriptorPoolCreateInfo poolInfo{};
    poolInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
    poolInfo.maxSets = 1;
    poolInfo.poolSizeCount = 1;
    poolInfo.pPoolSizes = &size;
    Renderer::vkCheck(vkCreateDescriptorPool(device, &poolInfo, nullptr, &one.pool), "test descriptor pool");
    VkDescriptorSetAllocateInfo allocation{};
    allocation.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
    allocation.descriptorPool = one.pool;
    allocation.descriptorSetCount = 1;
    allocation.pSetLayouts = &layout;
    Renderer::vkCheck(vkAllocateDescriptorSets(device, &allocation, &one.set), "test descriptor set");
    return one;
}

} // namespace GpuTesting
