/*
 * Runs the renderer's pipeline code on a real device. Every pass's PipelineDesc must build against
 * the Layouts fixture, both alone and side by side through PipelineBuilds, whose held mode defers
 * builds until wait releases them. A UI triangle is drawn into a cleared target once per blend
 * mode, and the read-back pixels are compared with blend formulas worked out on the CPU.
 * PipelineCache is run twice over a garbage file, and a death test checks that a failed build ends
 * the program the same way inline or on a worker.
 */
#include "Renderer/pipeline_builds.h"
#include "Renderer/pipeline_cache.h"
#include "Renderer/pipeline_cache_file.h"
#include "Renderer/pipelines.h"
#include "gpu_fixture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>

namespace {

using GpuTesting::GpuTest;
using Renderer::layoutBinding;

// These shorthands keep the binding lists and pipeline cases below on one line each.
constexpr VkShaderStageFlags kVertex = VK_SHADER_STAGE_VERTEX_BIT;
constexpr VkShaderStageFlags kFragment = VK_SHADER_STAGE_FRAGMENT_BIT;
constexpr VkDescriptorType kSampler = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;

// Each attachment is cleared on load and stored. Its initial layout is undefined, so earlier
// contents are discarded, and both tests read its results after the pass.
VkAttachmentDescription attachment(VkFormat format, VkImageLayout finalLayout) {
    VkAttachmentDescription a{};
    a.format = format;
    a.samples = VK_SAMPLE_COUNT_1_BIT;
    a.loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
    a.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    a.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
    a.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    a.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    a.finalLayout = finalLayout;
    return a;
}

// A render pass with the colour formats and, when given, a depth attachment after them.
VkRenderPass createPass(VkDevice device, const std::vector<VkFormat>& colours, bool depth) {
    // Colour attachments get indices 0..n-1 in the given order, and the depth attachment, when
    // present, takes index n.
    std::vector<VkAttachmentDescription> attachments;
    std::vector<VkAttachmentReference> colourReferences;
    for (VkFormat format : colours) {
        colourReferences.push_back({uint32_t(attachments.size()), VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL});
        attachments.push_back(attachment(format, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL));
    }
    // Built unconditionally because its index is just the colour count; it is only referenced from
    // the subpass when depth is set.
    VkAttachmentReference depthReference{uint32_t(attachments.size()),
                                         VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL};
    if (depth)
        attachments.push_back(attachment(VK_FORMAT_D32_SFLOAT, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL));
    VkSubpassDescription subpass{};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = uint32_t(colourReferences.size());
    subpass.pColorAttachments = colourReferences.data();
    subpass.pDepthStencilAttachment = depth ? &depthReference : nullptr;
    VkRenderPassCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO;
    info.attachmentCount = uint32_t(attachments.size());
    info.pAttachments = attachments.data();
    info.subpassCount = 1;
    info.pSubpasses = &subpass;
    VkRenderPass pass = VK_NULL_HANDLE;
    // vkCheck is handed the call's result together with a label for this test pass.
    Renderer::vkCheck(vkCreateRenderPass(device, &info, nullptr, &pass), "vkCreateRenderPass(test)");
    return pass;
}

// The set layouts and pipeline layouts the renderer's passes build.
struct Layouts {
    // The layouts are owned by this object and destroyed with it, so it must not outlive the
    // device.
    VkDevice device = VK_NULL_HANDLE;
    VkDescriptorSetLayout frameSet, materialSet, lightingSet, forwardSet, compositeSet;
    VkPipelineLayout shared, lighting, forward, composite, ui;

    // Bindings are numbered from 0. The frame set holds three storage buffers and the lighting set
    // nine samplers; the forward set reuses the first four of those nine by shrinking the same
    // vector. The last argument of createPipelineLayout differs per layout, and ui's 4 matches the
    // four-byte brightness pushed in the blend test.
    explicit Layouts(VkDevice d) : device(d) {
        frameSet = Renderer::createDescriptorSetLayout(
            device, {layoutBinding(0, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, kVertex | kFragment),
                     layoutBinding(1, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, kVertex),
                     layoutBinding(2, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, kVertex | kFragment)});
        materialSet = Renderer::createDescriptorSetLayout(device, {layoutBinding(0, kSampler, kFragment)});
        std::vector<VkDescriptorSetLayoutBinding> samplers;
        for (uint32_t b = 0; b < 9; ++b)
            samplers.push_back(layoutBinding(b, kSampler, kFragment));
        lightingSet = Renderer::createDescriptorSetLayout(device, samplers);
        samplers.resize(4);
        forwardSet = Renderer::createDescriptorSetLayout(device, samplers);
        compositeSet = Renderer::createDescriptorSetLayout(
            device, {layoutBinding(0, kSampler, kFragment), layoutBinding(1, kSampler, kFragment),
                     layoutBinding(2, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, kFragment)});
        shared = Renderer::createPipelineLayout(device, {frameSet, materialSet}, 128);
        lighting = Renderer::createPipelineLayout(device, {frameSet, lightingSet}, 0);
        forward = Renderer::createPipelineLayout(device, {frameSet, materialSet, forwardSet}, 128);
        composite = Renderer::createPipelineLayout(device, {compositeSet}, 0);
        ui = Renderer::createPipelineLayout(device, {materialSet}, 4);
    }
    // Pipeline layouts go first, then the set layouts they were built from.
    ~Layouts() {
        for (VkPipelineLayout layout : {shared, lighting, forward, composite, ui})
            vkDestroyPipelineLayout(device, layout, nullptr);
        for (VkDescriptorSetLayout layout : {frameSet, materialSet, lightingSet, forwardSet, compositeSet})
            vkDestroyDescriptorSetLayout(device, layout, nullptr);
    }
};

// In every case the seventh field equals the colour-attachment count of its pass (0 for depth, 4
// for gbuffer, otherwise 1). The eighth field runs 0–3 across the ui off, alpha, additive and
// multiply cases, and a null fragment shader gives a vertex-only pipeline.
TEST_F(GpuTest, EveryPassPipelineBuildsAgainstItsLayout) {
    openDevice();
    Layouts layouts(gpu.device);
    VkRenderPass colour = createPass(gpu.device, {VK_FORMAT_R8G8B8A8_UNORM}, false);
    VkRenderPass tint = createPass(gpu.device, {VK_FORMAT_R16G16B16A16_SFLOAT}, false);
    VkRenderPass depth = createPass(gpu.device, {}, true);
    VkRenderPass gbuffer = createPass(gpu.device,
                                      {VK_FORMAT_R8G8B8A8_UNORM, VK_FORMAT_A2B10G10R10_UNORM_PACK32,
                                       VK_FORMAT_R8G8B8A8_UNORM, VK_FORMAT_R8G8B8A8_UNORM},
                                      true);
    VkRenderPass forward = createPass(gpu.device, {VK_FORMAT_R16G16B16A16_SFLOAT}, true);

    struct Case {
        const char* name;
        Renderer::PipelineDesc desc;
    };
    // clang-format off
    const Case cases[] = {
        {"sun depth", {"shadow.vert.spv", "shadow.frag.spv", 1, depth, layouts.shared, 0, 0, true, true, true}},
        {"sun depth skinned", {"skin.shadow.vert.spv", "shadow.frag.spv", 2, depth, layouts.shared, 0, 0, true, true, true}},
        {"sun tint", {"shadow.vert.spv", "shadowtint.frag.spv", 1, tint, layouts.shared, 1, 3, false, false, false}},
        {"lamp depth", {"lampshadow.vert.spv", "shadow.frag.spv", 1, depth, layouts.shared, 0, 0, true, true, true}},
        {"lamp depth skinned", {"skin.lampshadow.vert.spv", "shadow.frag.spv", 2, depth, layouts.shared, 0, 0, true, true, true}},
        {"lamp tint", {"lampshadow.vert.spv", "shadowtint.frag.spv", 1, tint, layouts.shared, 1, 3, false, false, false}},
        {"vertex stage only", {"shadow.vert.spv", nullptr, 1, depth, layouts.shared, 0, 0, true, true, false}},
        {"gbuffer", {"gbuffer.vert.spv", "gbuffer.frag.spv", 1, gbuffer, layouts.shared, 4, 0, true, true, false}},
        {"gbuffer skinned", {"skin.gbuffer.vert.spv", "gbuffer.frag.spv", 2, gbuffer, layouts.shared, 4, 0, true, true, false}},
        {"lighting", {"fullscreen.vert.spv", "light.frag.spv", 0, tint, layouts.lighting, 1, 0, false, false, false}},
        {"forward alpha", {"gbuffer.vert.spv", "forward.frag.spv", 1, forward, layouts.forward, 1, 1, true, false, true}},
        {"forward skinned", {"skin.gbuffer.vert.spv", "forward.frag.spv", 2, forward, layouts.forward, 1, 1, true, false, true}},
        {"forward additive", {"gbuffer.vert.spv", "forward.frag.spv", 1, forward, layouts.forward, 1, 2, true, false, true}},
        {"composite", {"fullscreen.vert.spv", "composite.frag.spv", 0, colour, layouts.composite, 1, 0, false, false, false}},
        {"ui off", {"ui.vert.spv", "ui.frag.spv", 3, colour, layouts.ui, 1, 0, false, false, false}},
        {"ui alpha", {"ui.vert.spv", "ui.frag.spv", 3, colour, layouts.ui, 1, 1, false, false, false}},
        {"ui additive", {"ui.vert.spv", "ui.frag.spv", 3, colour, layouts.ui, 1, 2, false, false, false}},
        {"ui multiply", {"ui.vert.spv", "ui.frag.spv", 3, colour, layouts.ui, 1, 3, false, false, false}},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Each pipeline is first built in line on this thread and destroyed at once, so a failure
        // names its case before the side-by-side run.
        VkPipeline pipeline = Renderer::createGraphicsPipeline(gpu.device, c.desc);
        EXPECT_NE(pipeline, VK_NULL_HANDLE) << c.name;
        vkDestroyPipeline(gpu.device, pipeline, nullptr);
    }
    // The renderer builds them all at once, side by side: every build ends with its own pipeline.
    {
        // The vector is sized before any build starts and never resized while builds are pending,
        // because each build fills its slot in place.
        std::vector<VkPipeline> built(std::size(cases), VK_NULL_HANDLE);
        Renderer::PipelineBuilds builds;
        for (size_t i = 0; i < std::size(cases); ++i)
            builds.start(gpu.device, cases[i].desc, built[i]);
        // Right after the starts, at least one build is still pending; after wait, none is.
        EXPECT_TRUE(builds.pending());
        builds.wait();
        EXPECT_FALSE(builds.pending());
        // Counting distinct handles proves that each slot got its own pipeline rather than a
        // shared or repeated one.
        std::set<VkPipeline> distinct;
        for (size_t i = 0; i < std::size(cases); ++i) {
            EXPECT_NE(built[i], VK_NULL_HANDLE) << cases[i].name;
            distinct.insert(built[i]);
        }
        EXPECT_EQ(distinct.size(), std::size(cases));
        for (VkPipeline pipeline : built)
            vkDestroyPipeline(gpu.device, pipeline, nullptr);
    }
    // Held builds are only noted: stopping drops them unbuilt, waiting builds them, and once released
    // the builds start at once again.
    {
        VkPipeline dropped = VK_NULL_HANDLE, held = VK_NULL_HANDLE, later = VK_NULL_HANDLE;
        // In held mode, start only records the build; nothing runs until wait.
        Renderer::PipelineBuilds builds(Renderer::PipelineBuilds::Start::Held);
        builds.start(gpu.device, cases[0].desc, dropped);
        // stop discards the recorded build, so dropped stays null and nothing is left pending.
        builds.stop();
        EXPECT_FALSE(builds.pending());
        EXPECT_EQ(dropped, VK_NULL_HANDLE);
        builds.start(gpu.device, cases[1].desc, held);
        EXPECT_TRUE(builds.pending());
        EXPECT_EQ(held, VK_NULL_HANDLE);
        // wait builds the held entry and also ends held mode, which is why held() is false
        // afterwards.
        builds.wait();
        EXPECT_NE(held, VK_NULL_HANDLE);
        EXPECT_FALSE(builds.held());
        // With held mode over, this start builds at once, so later is already set even though stop
        // follows immediately.
        builds.start(gpu.device, cases[2].desc, later);
        builds.stop();
        EXPECT_NE(later, VK_NULL_HANDLE);
        vkDestroyPipeline(gpu.device, held, nullptr);
        vkDestroyPipeline(gpu.device, later, nullptr);
    }
    // The render passes are destroyed only after every pipeline built against them.
    for (VkRenderPass pass : {colour, tint, depth, gbuffer, forward})
        vkDestroyRenderPass(gpu.device, pass, nullptr);
}

// The layout is four floats followed by a colour word packed with R in the lowest byte, uploaded
// as raw bytes.
struct UiVertex {
    float x, y, u, v;
    uint32_t colour;
};
// Guards against padding, which would shift every vertex after the first.
static_assert(sizeof(UiVertex) == 20);

// One screen triangle over the top-left half of a cleared 32x32 target, blended by each mode.
TEST_F(GpuTest, DrawnTriangleBlendsWithTheTargetByMode) {
    openDevice();
    const uint32_t size = 32;
    // Byte values 0..255 per channel. source is the vertex colour and clear fills the target, so
    // clear plays the destination in every formula.
    const std::array<int, 4> clear{102, 153, 204, 128};
    const std::array<int, 4> source{255, 128, 64, 191};
    auto unit = [](int byte) { return byte / 255.0; };
    // Rounds the way the expected values are compared: 0.8494 becomes 216.6 and then 217.
    auto toByte = [](double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };

    Layouts layouts(gpu.device);
    VkRenderPass pass = GpuTesting::createClearPass(gpu.device, VK_FORMAT_R8G8B8A8_UNORM,
                                                    VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL);

    // A white 1x1 texture, uploaded through a buffer.
    Renderer::ImageDesc whiteDesc;
    whiteDesc.usage = VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    Renderer::GpuImage white = Renderer::createImage(gpu, whiteDesc);
    const uint32_t whiteTexel = 0xFFFFFFFFu;
    Renderer::GpuBuffer staging =
        Renderer::createBuffer(gpu, VK_BUFFER_USAGE_TRANSFER_SRC_BIT, 4, &whiteTexel);
    {
        // The staging buffer is destroyed only after this block ends, so the copy recorded here
        // must have run by then.
        Renderer::OneShotCommands oneShot(gpu);
        Renderer::transitionImage(oneShot.commands(), white.image, VK_IMAGE_ASPECT_COLOR_BIT,
                                  {VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 0,
                                   VK_ACCESS_TRANSFER_WRITE_BIT, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT,
                                   VK_PIPELINE_STAGE_TRANSFER_BIT},
                                  0, 1, 1);
        VkBufferImageCopy region{};
        // Buffer offset and row length are left at zero, meaning one tightly packed texel read
        // from the start of the buffer.
        region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
        region.imageExtent = {1, 1, 1};
        vkCmdCopyBufferToImage(oneShot.commands(), staging.buffer, white.image,
                               VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
        Renderer::transitionImage(oneShot.commands(), white.image, VK_IMAGE_ASPECT_COLOR_BIT,
                                  {VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                                   VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_ACCESS_TRANSFER_WRITE_BIT,
                                   VK_ACCESS_SHADER_READ_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT,
                                   VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT},
                                  0, 1, 1);
    }
    Renderer::destroyBuffer(gpu, staging);

    VkSamplerCreateInfo samplerInfo{};
    samplerInfo.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
    // Nearest filtering; every other sampler field stays zero.
    samplerInfo.magFilter = samplerInfo.minFilter = VK_FILTER_NEAREST;
    VkSampler sampler = VK_NULL_HANDLE;
    ASSERT_EQ(vkCreateSampler(gpu.device, &samplerInfo, nullptr, &sampler), VK_SUCCESS);
    // The set comes from a pool of its own, and destroying that pool at the end frees the set with
    // it.
    const GpuTesting::OneSet descriptors =
        GpuTesting::allocateOneSet(gpu.device, layouts.materialSet, kSampler, 1);
    const VkDescriptorPool pool = descriptors.pool;
    const VkDescriptorSet set = descriptors.set;
    VkDescriptorImageInfo imageInfo{sampler, white.view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
    VkWriteDescriptorSet write{};
    write.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
    write.dstSet = set;
    write.descriptorCount = 1;
    write.descriptorType = kSampler;
    write.pImageInfo = &imageInfo;
    vkUpdateDescriptorSets(gpu.device, 1, &write, 0, nullptr);

    // Packs R into the lowest byte and A into the highest, giving 0xBF4080FF for these bytes.
    const uint32_t packed = uint32_t(source[0]) | uint32_t(source[1]) << 8 | uint32_t(source[2]) << 16 |
                            uint32_t(source[3]) << 24;
    // The corners (0,0), (1,0) and (0,1) cover the half of the target above its diagonal, so pixel
    // (4,4) falls inside and (28,28) outside.
    const UiVertex triangle[3] = {{0, 0, 0, 0, packed}, {1, 0, 1, 0, packed}, {0, 1, 0, 1, packed}};
    Renderer::GpuBuffer vertices =
        Renderer::createBuffer(gpu, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT, sizeof triangle, triangle);

    struct Case {
        uint32_t blendMode;
        std::array<double, 4> expected;
    };
    // sa = 191/255 ≈ 0.749.
    const double sa = unit(source[3]);
    std::vector<Case> cases;
    {
        // The colour rules are: off replaces; alpha is src·sa + dst·(1−sa); additive is src·sa +
        // dst; multiply is dst·src. For red: alpha gives 1·0.749 + 0.4·0.251 = 0.849 → 217,
        // additive gives 1.149, clamped to 255, and multiply gives 0.4 → 102.
        std::array<double, 4> off, alpha, additive, multiply;
        for (int i = 0; i < 3; ++i) {
            off[i] = unit(source[i]);
            alpha[i] = unit(source[i]) * sa + unit(clear[i]) * (1 - sa);
            additive[i] = unit(source[i]) * sa + unit(clear[i]);
            multiply[i] = unit(clear[i]) * unit(source[i]);
        }
        // The alpha channel follows other rules: off writes sa, alpha and additive keep the
        // target's alpha, and multiply takes the smaller of the two.
        off[3] = sa;
        alpha[3] = additive[3] = unit(clear[3]);
        multiply[3] = std::min(sa, unit(clear[3]));
        cases = {{0, off}, {1, alpha}, {2, additive}, {3, multiply}};
    }

    // The four pipelines are built side by side, as the renderer builds its own.
    std::vector<VkPipeline> pipelines(cases.size(), VK_NULL_HANDLE);
    {
        // Leaving the block waits for all four builds, so every slot is filled before the loop
        // below.
        Renderer::PipelineBuilds builds;
        for (size_t i = 0; i < cases.size(); ++i)
            builds.start(gpu.device,
                         {"ui.vert.spv", "ui.frag.spv", 3, pass, layouts.ui, 1, cases[i].blendMode},
                         pipelines[i]);
    } // waits for them
    for (size_t caseIndex = 0; caseIndex < cases.size(); ++caseIndex) {
        const Case& c = cases[caseIndex];
        VkPipeline pipeline = pipelines[caseIndex];
        ASSERT_NE(pipeline, VK_NULL_HANDLE) << "blend mode " << c.blendMode;
        // Each mode gets a fresh target and framebuffer, so no blend result carries over into the
        // next case.
        Renderer::GpuImage target = GpuTesting::createTarget(gpu, size, size);
        VkFramebuffer framebuffer =
            GpuTesting::createFramebuffer(gpu.device, pass, {target.view}, size, size);
        {
            Renderer::OneShotCommands oneShot(gpu);
            VkCommandBuffer commands = oneShot.commands();
            // The clear colour is the clear bytes in unit form, which makes the destination equal
            // to clear in the expected values.
            GpuTesting::beginPass(
                commands, pass, framebuffer, size, size,
                {float(unit(clear[0])), float(unit(clear[1])), float(unit(clear[2])), float(unit(clear[3]))});
            Renderer::setViewportScissor(commands, size, size);
            vkCmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline);
            vkCmdBindDescriptorSets(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, layouts.ui, 0, 1, &set, 0,
                                    nullptr);
            const float brightness = 1.0f;
            // Brightness 1 leaves the colour as drawn; these are the four push-constant bytes the
            // ui layout was made with.
            vkCmdPushConstants(commands, layouts.ui, kVertex | kFragment, 0, 4, &brightness);
            VkDeviceSize offset = 0;
            vkCmdBindVertexBuffers(commands, 0, 1, &vertices.buffer, &offset);
            vkCmdDraw(commands, 3, 1, 0, 0);
            vkCmdEndRenderPass(commands);
            // The pass leaves the image as a colour attachment, so it is moved to transfer-source
            // layout before readBack copies it out.
            Renderer::transitionImage(
                commands, target.image, VK_IMAGE_ASPECT_COLOR_BIT,
                {VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                 VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT, VK_ACCESS_TRANSFER_READ_BIT,
                 VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT},
                0, 1, 1);
        }
        std::vector<uint8_t> rgba = GpuTesting::readBack(gpu, target);
        std::array<int, 4> inside = GpuTesting::pixel(rgba, size, 4, 4);
        // A tolerance of one step absorbs rounding differences between the GPU's blend and lround.
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(inside[i], toByte(c.expected[i]), 1)
                << "blend mode " << c.blendMode << " channel " << i;
        // Pixels outside the triangle must equal the clear bytes exactly, in every mode.
        EXPECT_EQ(GpuTesting::pixel(rgba, size, 28, 28), clear) << "blend mode " << c.blendMode << " outside";

        vkDestroyFramebuffer(gpu.device, framebuffer, nullptr);
        Renderer::destroyImage(gpu, target);
        vkDestroyPipeline(gpu.device, pipeline, nullptr);
    }

    Renderer::destroyBuffer(gpu, vertices);
    vkDestroyDescriptorPool(gpu.device, pool, nullptr);
    vkDestroySampler(gpu.device, sampler, nullptr);
    Renderer::destroyImage(gpu, white);
    vkDestroyRenderPass(gpu.device, pass, nullptr);
}

// The cache takes in a garbage file of an earlier run only as far as to say it was ignored, builds
// through the driver's own empty cache and writes the file anew for this device; the next run takes
// that file in, and writes nothing when the data has not changed.
TEST_F(GpuTest, PipelineCacheIgnoresAGarbageFileAndRewritesIt) {
    openDevice();
    TestSupport::TempDir dir;
    // Writes 300 bytes of 0xEE where the cache expects its file, so the first open finds a file
    // that is not a cache.
    const std::string path = dir.write("Tavomire/pipeline.cache", std::vector<uint8_t>(300, 0xEE));
    VkPhysicalDeviceProperties properties;
    vkGetPhysicalDeviceProperties(gpu.physicalDevice, &properties);
    // The identity is derived from the real device, so the rewritten file can be checked as
    // belonging to it.
    const Renderer::PipelineCacheIdentity identity = Renderer::pipelineCacheIdentity(properties);

    Layouts layouts(gpu.device);
    VkRenderPass colour = createPass(gpu.device, {VK_FORMAT_R8G8B8A8_UNORM}, false);
    const Renderer::PipelineDesc desc{"ui.vert.spv", "ui.frag.spv", 3, colour, layouts.ui, 1, 1};
    // Every run uses a fresh cache and captures stderr only around open, so the returned log holds
    // just what open reported about the file.
    auto runOnce = [&] {
        Renderer::PipelineCache cache;
        testing::internal::CaptureStderr();
        cache.open(gpu.physicalDevice, gpu.device, path);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(cache.handle(), VK_NULL_HANDLE);
        VkPipeline pipeline = Renderer::createGraphicsPipeline(gpu.device, desc, cache.handle());
        EXPECT_NE(pipeline, VK_NULL_HANDLE);
        vkDestroyPipeline(gpu.device, pipeline, nullptr);
        // save writes the file, and destroy releases the Vulkan cache afterwards.
        cache.save();
        cache.destroy();
        return log;
    };

    // The first run must report the file as ignored, then go on to build and rewrite it.
    EXPECT_NE(runOnce().find("[Vulkan] pipeline cache " + path + " ignored: not a pipeline cache"),
              std::string::npos);
    const Renderer::PipelineCacheRead rewritten = Renderer::readPipelineCacheFile(path, identity);
    EXPECT_EQ(rewritten.problem, "");
    EXPECT_FALSE(rewritten.data.empty());

    // Moves the file's time back an hour, so any rewrite by the second run would show up as a
    // changed time.
    const auto writtenAt = std::filesystem::last_write_time(path);
    std::filesystem::last_write_time(path, writtenAt - std::chrono::hours(1));
    // An empty log means the second open accepted the rewritten file without complaint.
    EXPECT_EQ(runOnce(), "");
    EXPECT_EQ(std::filesystem::last_write_time(path), writtenAt - std::chrono::hours(1))
        << "unchanged data is not written again";
    EXPECT_EQ(Renderer::readPipelineCacheFile(path, identity).data, rewritten.data);
    vkDestroyRenderPass(gpu.device, colour, nullptr);
}

// A build that fails ends the program with the line createGraphicsPipeline writes, whether it ran in
// line or beside other builds on a worker thread.
class PipelineBuildsDeathTest : public GpuTest {};

TEST_F(PipelineBuildsDeathTest, AFailedBuildEndsTheProgramWithTheSameLine) {
    // The threadsafe style runs the death statement in a freshly started process, rather than a
    // fork of one that may already have worker threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    openDevice();
    Layouts layouts(gpu.device);
    VkRenderPass colour = createPass(gpu.device, {VK_FORMAT_R8G8B8A8_UNORM}, false);
    const Renderer::PipelineDesc good{"ui.vert.spv", "ui.frag.spv", 3, colour, layouts.ui, 1, 1};
    Renderer::PipelineDesc missing = good;
    missing.fragmentShader = "missing.frag.spv";
    // A regex: brackets and dots are escaped, and [^ ]* accepts any space-free directory in front
    // of the shader name.
    const std::string line = "\\[Vulkan\\] cannot open shader [^ ]*/missing\\.frag\\.spv";

    EXPECT_DEATH(Renderer::createGraphicsPipeline(gpu.device, missing), line);
    // The failing build sits between two good ones, so the program ends while other builds are
    // running beside it.
    auto buildThreeSideBySide = [&] {
        VkPipeline first = VK_NULL_HANDLE;
        VkPipeline second = VK_NULL_HANDLE;
        VkPipeline third = VK_NULL_HANDLE;
        Renderer::PipelineBuilds builds;
        builds.start(gpu.device, good, first);
        builds.start(gpu.device, missing, second);
        builds.start(gpu.device, good, third);
        builds.wait();
    };
    EXPECT_DEATH(buildThreeSideBySide(), line);
    vkDestroyRenderPass(gpu.device, colour, nullptr);
}

} // namespace
