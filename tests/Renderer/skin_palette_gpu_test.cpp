/*
 * Checks that the skinning code of the vertex programs places vertices where the CPU pose says
 * they go. skinOnGpu builds a throwaway compute pipeline around the probe shader and binds the
 * bone palette and the probe array as storage buffers. It then dispatches one workgroup per probe
 * and copies the skinned positions back. The test poses a two-joint chain with one animation key
 * per joint and skins three probes on the GPU. Each result is compared with the weighted sum of
 * world, joint pose and inverse bind matrices computed on the CPU.
 */
#include "Renderer/gpu_utils.h"
#include "Renderer/pipelines.h"
#include "gpu_fixture.h"
#include "tests/Game/Characters/character_rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using GpuTesting::GpuTest;
using namespace TestSupport;

// Every field is four 4-byte values, so each field takes 16 bytes and a probe takes 64. The array
// is copied byte for byte to and from the GPU, so the shader must read this same layout.
struct Probe {
    float position[4];
    uint32_t bones[4];
    float weights[4];
    float skinned[4];
};

// Runs the skinning code of the vertex programs over the probes with the palette as the frame's bone
// buffer, and returns the probes with their skinned positions.
std::vector<Probe> skinOnGpu(const Renderer::VulkanDevice& gpu, const std::vector<Math::Matrix4>& palette,
                             std::vector<Probe> probes) {
    VkDevice device = gpu.device;
    VkDescriptorSetLayoutBinding bindings[2]{};
    for (uint32_t i = 0; i < 2; ++i) {
        // Bindings 1 and 2 hold the bones and the probes. No binding 0 is declared.
        bindings[i].binding = i + 1;
        bindings[i].descriptorType = VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
        bindings[i].descriptorCount = 1;
        bindings[i].stageFlags = VK_SHADER_STAGE_COMPUTE_BIT;
    }
    VkDescriptorSetLayoutCreateInfo setInfo{};
    setInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO;
    setInfo.bindingCount = 2;
    setInfo.pBindings = bindings;
    VkDescriptorSetLayout setLayout = VK_NULL_HANDLE;
    Renderer::vkCheck(vkCreateDescriptorSetLayout(device, &setInfo, nullptr, &setLayout), "set layout");

    // A 128-byte push constant block for the compute stage, which the test pushes as all zeros.
    const VkPushConstantRange push{VK_SHADER_STAGE_COMPUTE_BIT, 0, 128};
    VkPipelineLayoutCreateInfo layoutInfo{};
    layoutInfo.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
    layoutInfo.setLayoutCount = 1;
    layoutInfo.pSetLayouts = &setLayout;
    layoutInfo.pushConstantRangeCount = 1;
    layoutInfo.pPushConstantRanges = &push;
    VkPipelineLayout layout = VK_NULL_HANDLE;
    Renderer::vkCheck(vkCreatePipelineLayout(device, &layoutInfo, nullptr, &layout), "pipeline layout");

    VkComputePipelineCreateInfo pipelineInfo{};
    pipelineInfo.sType = VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO;
    pipelineInfo.stage.sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
    pipelineInfo.stage.stage = VK_SHADER_STAGE_COMPUTE_BIT;
    pipelineInfo.stage.module = Renderer::loadShaderModule(device, "skin_probe.comp.spv");
    pipelineInfo.stage.pName = "main";
    pipelineInfo.layout = layout;
    VkPipeline pipeline = VK_NULL_HANDLE;
    Renderer::vkCheck(vkCreateComputePipelines(device, VK_NULL_HANDLE, 1, &pipelineInfo, nullptr, &pipeline),
                      "compute pipeline");
    // The module is needed only while the pipeline is created, so it is destroyed straight after.
    vkDestroyShaderModule(device, pipelineInfo.stage.module, nullptr);

    const GpuTesting::OneSet descriptors =
        GpuTesting::allocateOneSet(device, setLayout, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, 2);
    const VkDescriptorSet set = descriptors.set;

    // The palette goes in exactly as the character stores it, as the frame builder copies it.
    Renderer::GpuBuffer bones = Renderer::createBuffer(
        gpu, VK_BUFFER_USAGE_STORAGE_BUFFER_BIT, palette.size() * sizeof(Math::Matrix4), palette.data());
    // The probe buffer is read back later through its mapped pointer.
    Renderer::GpuBuffer probeBuffer = Renderer::createBuffer(gpu, VK_BUFFER_USAGE_STORAGE_BUFFER_BIT,
                                                             probes.size() * sizeof(Probe), probes.data());
    VkDescriptorBufferInfo buffers[2] = {{bones.buffer, 0, VK_WHOLE_SIZE},
                                         {probeBuffer.buffer, 0, VK_WHOLE_SIZE}};
    VkWriteDescriptorSet writes[2]{};
    for (uint32_t i = 0; i < 2; ++i) {
        writes[i].sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
        writes[i].dstSet = set;
        writes[i].dstBinding = i + 1;
        writes[i].descriptorCount = 1;
        writes[i].descriptorType = VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
        writes[i].pBufferInfo = &buffers[i];
    }
    // Writes the bones to binding 1 and the probes to binding 2, matching the set layout above.
    vkUpdateDescriptorSets(device, 2, writes, 0, nullptr);

    {
        // The commands are recorded inside this block. The results are read only after run goes
        // out of scope.
        Renderer::OneShotCommands run(gpu);
        vkCmdBindPipeline(run.commands(), VK_PIPELINE_BIND_POINT_COMPUTE, pipeline);
        vkCmdBindDescriptorSets(run.commands(), VK_PIPELINE_BIND_POINT_COMPUTE, layout, 0, 1, &set, 0,
                                nullptr);
        uint8_t block[128]{}; // firstBone (offset 112) = 0
        vkCmdPushConstants(run.commands(), layout, VK_SHADER_STAGE_COMPUTE_BIT, 0, sizeof block, block);
        // probes.size() workgroups, one per probe.
        vkCmdDispatch(run.commands(), uint32_t(probes.size()), 1, 1);
    }
    // Copies the whole probe array back, input fields included, over the local copy that is then
    // returned.
    std::memcpy(probes.data(), probeBuffer.mapped, probes.size() * sizeof(Probe));

    Renderer::destroyBuffer(gpu, bones);
    Renderer::destroyBuffer(gpu, probeBuffer);
    vkDestroyDescriptorPool(device, descriptors.pool, nullptr);
    vkDestroyPipeline(device, pipeline, nullptr);
    vkDestroyPipelineLayout(device, layout, nullptr);
    vkDestroyDescriptorSetLayout(device, setLayout, nullptr);
    return probes;
}

} // namespace

TEST_F(GpuTest, SkinPaletteMapsBindPoseVerticesThroughWorldPoseAndInverseBind) {
    openDevice();
    // A two-joint chain with one key at time 0 for joints 1 and 2, so the pose is the same
    // whatever the play time.
    auto character = makeChain(2);
    const float s45 = std::sqrt(0.5f), s30 = 0.5f, c30 = std::sqrt(0.75f);
    character->addAnimations(animationFile({clip("Bend", 1.0f,
                                                 {channel(1, {key(0, {0, 1, 0}, {0, 0, s45, s45})}),
                                                  channel(2, {key(0, {0, 1, 0.5f}, {s30, 0, 0, c30})})})}));
    ASSERT_TRUE(character->playAnimation("Bend", true, 1.0f));
    character->setTransform({3, 0, -2}, 0.5f);
    // The update at time 0 sets the pose the palette is read from, after the chain has been placed
    // in the world.
    character->update(0.0f);

    // Probe 0 follows bone 0 fully and probe 1 follows bone 1 fully. Probe 2 is split half and
    // half between bones 0 and 1.
    std::vector<Probe> probes = {
        {{0.2f, 1.1f, 0, 1}, {0, 0, 0, 0}, {1, 0, 0, 0}, {}},
        {{0, 2.4f, 0.1f, 1}, {1, 0, 0, 0}, {1, 0, 0, 0}, {}},
        {{0.1f, 1.9f, 0, 1}, {0, 1, 0, 0}, {0.5f, 0.5f, 0, 0}, {}},
    };
    const std::vector<Probe> skinned = skinOnGpu(gpu, character->skinPose->bones, probes);
    for (size_t p = 0; p < probes.size(); ++p) {
        const Math::Vector3 v{probes[p].position[0], probes[p].position[1], probes[p].position[2]};
        Math::Vector3 expected;
        for (int k = 0; k < 4; ++k) {
            const uint32_t b = probes[p].bones[k];
            // One influence on the CPU: the inverse bind takes the point into joint space, the
            // joint pose moves it, and the world matrix places it. Zero weights add nothing.
            const Math::Matrix4 full = character->world * character->pose[b] * character->inverseBind[b];
            expected += full.transformPoint(v) * probes[p].weights[k];
        }
        EXPECT_NEAR(skinned[p].skinned[0], expected.x, 1e-4f) << p;
        EXPECT_NEAR(skinned[p].skinned[1], expected.y, 1e-4f) << p;
        EXPECT_NEAR(skinned[p].skinned[2], expected.z, 1e-4f) << p;
        // The weights of each probe sum to 1, so w must come out as 1.
        EXPECT_NEAR(skinned[p].skinned[3], 1.0f, 1e-5f) << p;
    }
    // Guards against an identity pose. Probe 1 must move more than 0.5 in x, or a shader that
    // ignores the bones could pass.
    EXPECT_GT(std::fabs(skinned[1].skinned[0] - probes[1].position[0]), 0.5f) << "the pose moved the probe";
}
