#pragma once

#include <cstdint>

namespace Engine::Rw {

// The base of everything the renderer draws. Every entity takes a process-unique id, never 0, from
// one atomic counter that starts at 1.
class Entity {
public:
    static constexpr uint32_t kMesh = 1;
    static constexpr uint32_t kCamera = 2;
    static constexpr uint32_t kLight = 4;

    explicit Entity(uint32_t kind);
    virtual ~Entity() = default;
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    virtual uint32_t kind() const { return kindValue; }
    virtual bool flag0() const { return (flags & 1u) != 0; }
    // Sets or clears bit 0 of the flags, leaving the other bits.
    void setFlag0(bool on) { flags = on ? (flags | 1u) : (flags & ~1u); }

    uint32_t kindValue = 0;
    uint32_t id = 0;
    uint32_t flags = 0;
};

} // namespace Engine::Rw
