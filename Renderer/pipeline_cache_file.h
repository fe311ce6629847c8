#pragma once

#include <vulkan/vulkan.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The pipeline cache kept between runs. The file is a 16-byte header of its own ("TVPC", the data's
// size and its FNV-1a hash, little-endian) followed by the driver's cache data, whose own header must
// name this device. Data that fails any check is never handed to the driver.
namespace Renderer {

// The device a cache's data belongs to, as its header names it.
struct PipelineCacheIdentity {
    uint32_t vendorId = 0;
    uint32_t deviceId = 0;
    std::array<uint8_t, VK_UUID_SIZE> uuid{};
};

PipelineCacheIdentity pipelineCacheIdentity(const VkPhysicalDeviceProperties& properties);

// Larger files are not read at all.
constexpr size_t kPipelineCacheFileLimit = size_t(64) << 20;

// Why driver cache data does not belong to the device (a header of version one, 32 bytes, naming its
// vendor, device and cache UUID); empty when it does.
std::string pipelineCacheDataProblem(const std::vector<uint8_t>& data, const PipelineCacheIdentity& device);

// The file's bytes for the driver's data.
std::vector<uint8_t> pipelineCacheFileBytes(const std::vector<uint8_t>& data);

struct PipelineCacheRead {
    std::vector<uint8_t> data; // the driver's data, empty unless usable
    std::string problem;       // why the file cannot be used; empty when it can or does not exist
};

// The driver data a file holds for the device.
PipelineCacheRead readPipelineCacheFile(const std::string& path, const PipelineCacheIdentity& device);

// Writes the file whole or not at all: the bytes go to a temporary file of this process beside it,
// which then replaces it, so a reader sees the old file or the new one. Creates the folder.
bool writePipelineCacheFile(const std::string& path, const std::vector<uint8_t>& data);

} // namespace Renderer
