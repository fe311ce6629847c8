#pragma once

#include <cstddef>
#include <memory>
#include <memory_resource>
#include <vector>

namespace Assets {

// Storage for many small parts that are freed together, when the storage goes: parts are carved from
// fixed 32 KB chunks, which the heap hands out again once a file is gone (blocks that grow with the
// file would come fresh from the system for every large file); a part larger than a quarter chunk
// gets a block of its own. Freeing a single part does nothing.
class ChunkedStorage final : public std::pmr::memory_resource {
public:
    static constexpr size_t kChunkBytes = 32 * 1024;

    ChunkedStorage() = default;
    ChunkedStorage(const ChunkedStorage&) = delete;
    ChunkedStorage& operator=(const ChunkedStorage&) = delete;

private:
    void* do_allocate(size_t bytes, size_t alignment) override;
    void do_deallocate(void*, size_t, size_t) override {}
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
        return this == &other;
    }

    std::vector<std::unique_ptr<std::byte[]>> m_blocks;
    void* m_free = nullptr; // the unused end of the last chunk
    size_t m_freeBytes = 0;
};

} // namespace Assets
