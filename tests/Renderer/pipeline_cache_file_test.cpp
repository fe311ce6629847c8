#include "Renderer/pipeline_cache_file.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Renderer::PipelineCacheIdentity device() {
    Renderer::PipelineCacheIdentity identity;
    identity.vendorId = 0x10005;
    identity.deviceId = 0x0102;
    for (size_t i = 0; i < identity.uuid.size(); ++i)
        identity.uuid[i] = uint8_t(0xA0 + i);
    return identity;
}

void putLe32(Bytes& bytes, size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i)
        bytes[at + i] = uint8_t(value >> (8 * i));
}

// Driver data as a driver writes it: its header for the device, then `payload` bytes of its own.
Bytes driverData(const Renderer::PipelineCacheIdentity& identity, size_t payload = 40) {
    Bytes data(16 + VK_UUID_SIZE + payload);
    putLe32(data, 0, 16 + VK_UUID_SIZE);
    putLe32(data, 4, VK_PIPELINE_CACHE_HEADER_VERSION_ONE);
    putLe32(data, 8, identity.vendorId);
    putLe32(data, 12, identity.deviceId);
    std::copy(identity.uuid.begin(), identity.uuid.end(), data.begin() + 16);
    for (size_t i = 0; i < payload; ++i)
        data[16 + VK_UUID_SIZE + i] = uint8_t(i * 7);
    return data;
}

// Only data whose header is a version-one header naming this vendor, device and cache UUID belongs to
// the device.
TEST(PipelineCacheData, BelongsOnlyToTheDeviceItsHeaderNames) {
    EXPECT_EQ(Renderer::pipelineCacheDataProblem(driverData(device()), device()), "");
    EXPECT_EQ(Renderer::pipelineCacheDataProblem(driverData(device(), 0), device()), "");

    struct Case {
        const char* name;
        std::function<void(Bytes&)> change;
    };
    const Case cases[] = {
        {"shorter than a header", [](Bytes& d) { d.resize(31); }},
        {"empty", [](Bytes& d) { d.clear(); }},
        {"header size", [](Bytes& d) { putLe32(d, 0, 40); }},
        {"header version", [](Bytes& d) { putLe32(d, 4, 2); }},
        {"vendor", [](Bytes& d) { putLe32(d, 8, 0x10DE); }},
        {"device", [](Bytes& d) { putLe32(d, 12, 0x0103); }},
        {"first UUID byte", [](Bytes& d) { d[16] ^= 1; }},
        {"last UUID byte", [](Bytes& d) { d[31] ^= 0x80; }},
    };
    for (const Case& c : cases) {
        Bytes data = driverData(device());
        c.change(data);
        EXPECT_NE(Renderer::pipelineCacheDataProblem(data, device()), "") << c.name;
    }
}

// A written file reads back as the same driver data; writing again replaces it whole and leaves no
// temporary file beside it, and the folder is made when missing.
TEST(PipelineCacheFile, WritesAndReadsBackTheDriverData) {
    TestSupport::TempDir dir;
    const std::string path = dir.file("user/Tavomire/pipeline.cache");
    const Bytes first = driverData(device(), 100);
    ASSERT_TRUE(Renderer::writePipelineCacheFile(path, first));
    Renderer::PipelineCacheRead read = Renderer::readPipelineCacheFile(path, device());
    EXPECT_EQ(read.problem, "");
    EXPECT_EQ(read.data, first);

    const Bytes second = driverData(device(), 3);
    ASSERT_TRUE(Renderer::writePipelineCacheFile(path, second));
    read = Renderer::readPipelineCacheFile(path, device());
    EXPECT_EQ(read.problem, "");
    EXPECT_EQ(read.data, second);
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.file("user/Tavomire"))) {
        EXPECT_EQ(entry.path().filename(), "pipeline.cache");
        ++files;
    }
    EXPECT_EQ(files, 1u);

    // No file is no problem: there is nothing yet.
    read = Renderer::readPipelineCacheFile(dir.file("none/pipeline.cache"), device());
    EXPECT_EQ(read.problem, "");
    EXPECT_TRUE(read.data.empty());
}

// A damaged or foreign file is never handed on: it yields no data and says why.
TEST(PipelineCacheFile, ADamagedOrForeignFileYieldsNoData) {
    const Bytes valid = Renderer::pipelineCacheFileBytes(driverData(device()));
    Renderer::PipelineCacheIdentity other = device();
    other.uuid[5] ^= 0xFF;

    struct Case {
        const char* name;
        Bytes bytes;
    };
    std::vector<Case> cases = {
        {"empty", {}},
        {"garbage", Bytes(200, 0x5A)},
        {"header only", Bytes(valid.begin(), valid.begin() + 16)},
        {"cut in the driver header", Bytes(valid.begin(), valid.begin() + 30)},
        {"cut at the end", Bytes(valid.begin(), valid.end() - 1)},
        {"overlong", valid},
        {"wrong mark", valid},
        {"a data byte changed", valid},
        {"the hash changed", valid},
        {"another device's cache", Renderer::pipelineCacheFileBytes(driverData(other))},
        {"the driver's data without the file header", driverData(device())},
    };
    cases[5].bytes.push_back(0);
    cases[6].bytes[0] = 'X';
    cases[7].bytes[16 + 40] ^= 0x01;
    cases[8].bytes[9] ^= 0x10;

    TestSupport::TempDir dir;
    for (const Case& c : cases) {
        const std::string path =
            dir.write(std::string("cache-") + std::to_string(&c - cases.data()), c.bytes);
        const Renderer::PipelineCacheRead read = Renderer::readPipelineCacheFile(path, device());
        EXPECT_NE(read.problem, "") << c.name;
        EXPECT_TRUE(read.data.empty()) << c.name;
    }
}

// A file above the limit is not read at all, whatever it holds.
TEST(PipelineCacheFile, AFileAboveTheLimitIsNotRead) {
    TestSupport::TempDir dir;
    const std::string path = dir.write("big.cache", Renderer::pipelineCacheFileBytes(driverData(device())));
    std::filesystem::resize_file(path, Renderer::kPipelineCacheFileLimit + 1);
    const Renderer::PipelineCacheRead read = Renderer::readPipelineCacheFile(path, device());
    EXPECT_EQ(read.problem, "larger than 64 MiB");
    EXPECT_TRUE(read.data.empty());
}

} // namespace
