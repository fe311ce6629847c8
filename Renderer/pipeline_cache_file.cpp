/*
 * Stores pipeline cache data in a file laid out as four magic bytes, the data's length in 4
 * little-endian bytes, a 64-bit FNV-1a hash of it in 8, then the driver's data. Reading stops at
 * the first check that fails, from size and magic through length and hash to the Vulkan cache
 * header, and returns a short problem with no data. Writing goes through a temporary file renamed
 * over the target.
 */
#include "Renderer/pipeline_cache_file.h"

#include "Assets/little_endian.h"
#include "Engine/paths.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

namespace Renderer {

namespace {

constexpr std::array<uint8_t, 4> kMagic{'T', 'V', 'P', 'C'};
constexpr size_t kFileHeaderSize = 16;
// The Vulkan version-one cache header: length, version, vendor id and device id as 32-bit words,
// then the pipeline cache UUID.
constexpr size_t kDriverHeaderSize = 16 + VK_UUID_SIZE;

uint64_t readLe64(const uint8_t* bytes) {
    // Low word first, the same byte order appendLe writes.
    return uint64_t(Assets::readU32(bytes)) | uint64_t(Assets::readU32(bytes + 4)) << 32;
}

void appendLe(std::vector<uint8_t>& out, uint64_t value, size_t size) {
    // Writes the lowest byte first: 0x1234 with size 4 appends 34 12 00 00. Bits beyond `size`
    // bytes are dropped.
    for (size_t i = 0; i < size; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

uint64_t fnv1a(const uint8_t* bytes, size_t size) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}

} // namespace

PipelineCacheIdentity pipelineCacheIdentity(const VkPhysicalDeviceProperties& properties) {
    PipelineCacheIdentity identity;
    identity.vendorId = properties.vendorID;
    identity.deviceId = properties.deviceID;
    std::copy(std::begin(properties.pipelineCacheUUID), std::end(properties.pipelineCacheUUID),
              identity.uuid.begin());
    return identity;
}

// An empty string means the data suits this device. The size check comes first, so each header
// field it reads exists.
std::string pipelineCacheDataProblem(const std::vector<uint8_t>& data, const PipelineCacheIdentity& device) {
    if (data.size() < kDriverHeaderSize)
        return "no driver header";
    const uint8_t* header = data.data();
    if (Assets::readU32(header) != kDriverHeaderSize ||
        Assets::readU32(header + 4) != VK_PIPELINE_CACHE_HEADER_VERSION_ONE)
        return "unknown driver header";
    if (Assets::readU32(header + 8) != device.vendorId || Assets::readU32(header + 12) != device.deviceId ||
        !std::equal(device.uuid.begin(), device.uuid.end(), header + 16))
        return "made for another device or driver";
    return {};
}

std::vector<uint8_t> pipelineCacheFileBytes(const std::vector<uint8_t>& data) {
    std::vector<uint8_t> bytes(kMagic.begin(), kMagic.end());
    appendLe(bytes, data.size(), 4);
    appendLe(bytes, fnv1a(data.data(), data.size()), 8);
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

PipelineCacheRead readPipelineCacheFile(const std::string& path, const PipelineCacheIdentity& device) {
    PipelineCacheRead read;
    const fs::path file(Engine::nativePath(path));
    std::error_code ec;
    // A missing file is no problem: the caller gets an empty problem and empty data, and silently
    // starts an empty cache.
    if (!fs::exists(file, ec))
        return read;
    const uintmax_t size = fs::file_size(file, ec);
    if (ec) {
        read.problem = "unreadable";
        return read;
    }
    // Size is checked before anything is allocated. The message gives the limit in whole MiB; for
    // example, a limit of 1 << 25 bytes reads 32.
    if (size > kPipelineCacheFileLimit) {
        read.problem = "larger than " + std::to_string(kPipelineCacheFileLimit >> 20) + " MiB";
        return read;
    }
    if (size < kFileHeaderSize) {
        read.problem = "shorter than its header";
        return read;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    std::ifstream in(file, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        read.problem = "unreadable";
        return read;
    }
    if (!std::equal(kMagic.begin(), kMagic.end(), bytes.begin())) {
        read.problem = "not a pipeline cache";
        return read;
    }
    const uint32_t dataSize = Assets::readU32(bytes.data() + 4);
    // The size is at least 16 here, so the subtraction cannot wrap. A length that disagrees with
    // the file means bytes were cut off or added.
    if (dataSize != bytes.size() - kFileHeaderSize) {
        read.problem = "truncated or overlong";
        return read;
    }
    const uint8_t* data = bytes.data() + kFileHeaderSize;
    // The hash is checked before the driver header, so a damaged file is reported as damaged
    // rather than as made for another device.
    if (fnv1a(data, dataSize) != readLe64(bytes.data() + 8)) {
        read.problem = "damaged";
        return read;
    }
    std::vector<uint8_t> driverData(data, data + dataSize);
    read.problem = pipelineCacheDataProblem(driverData, device);
    if (read.problem.empty())
        read.data = std::move(driverData);
    return read;
}

bool writePipelineCacheFile(const std::string& path, const std::vector<uint8_t>& data) {
    std::error_code ec;
    const fs::path target(Engine::nativePath(path));
    if (target.has_parent_path())
        fs::create_directories(target.parent_path(), ec);
    // A random name per write: two runs sharing the folder never write into the same file.
    std::random_device random;
    const fs::path temporary(target.string() + "." + std::to_string(random()) + ".tmp");
    const std::vector<uint8_t> bytes = pipelineCacheFileBytes(data);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        // Checked after close(), so a failed flush also counts; the half-written temporary is then
        // removed.
        if (!out) {
            fs::remove(temporary, ec);
            return false;
        }
    }
    // rename replaces any existing target, so the target path only ever receives a fully written
    // file. On failure, the temporary is removed and the target is left untouched.
    fs::rename(temporary, target, ec);
    if (ec) {
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

} // namespace Renderer
