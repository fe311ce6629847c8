#pragma once

#include "Game/Script/value.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace Game::Script {

// One routine call of a task. Its locals are the task's locals from `base`, `localCount` of them.
struct Frame {
    uint32_t routine = 0;
    uint32_t pc = 0; // index of the next instruction
    uint32_t base = 0;
    uint32_t localCount = 0;
};

static_assert(std::is_trivially_copyable_v<Frame>, "frames are moved as bytes");

// A task's frames: a growing array whose push and pop stay inline (a call makes one of each).
class FrameStack {
public:
    FrameStack() = default;
    FrameStack(const FrameStack&) = delete;
    FrameStack& operator=(const FrameStack&) = delete;
    ~FrameStack() { std::free(m_frames); }

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    Frame& operator[](size_t i) { return m_frames[i]; }
    const Frame& operator[](size_t i) const { return m_frames[i]; }
    TAVOMIRE_ALWAYS_INLINE Frame& back() { return m_frames[m_size - 1]; }
    TAVOMIRE_ALWAYS_INLINE const Frame& back() const { return m_frames[m_size - 1]; }
    // A new innermost frame of the routine, its locals from `base`, `localCount` of them.
    TAVOMIRE_ALWAYS_INLINE void push(uint32_t routine, size_t base, size_t localCount) {
        if (m_size == m_capacity)
            grow();
        m_frames[m_size++] =
            Frame{routine, 0, static_cast<uint32_t>(base), static_cast<uint32_t>(localCount)};
    }
    void pop_back() { --m_size; }

private:
    void grow() {
        const size_t capacity = m_capacity == 0 ? 8 : m_capacity * 2;
        void* frames = std::realloc(m_frames, capacity * sizeof(Frame));
        if (!frames)
            throw std::bad_alloc();
        m_frames = static_cast<Frame*>(frames);
        m_capacity = capacity;
    }

    Frame* m_frames = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

// One running script handler.
struct Task {
    uint32_t program = 0;
    std::string name; // entity:script
    FrameStack frames;
    ValueStack locals; // every frame's locals, the innermost frame's last
    ValueStack stack;
    double wakeTime = 0.0;
    bool stopped = false;
};

// The variable a Reference argument names when it is the usual one-step reference to a caller's
// local; null otherwise (Engine::referencedVariable then follows it).
TAVOMIRE_ALWAYS_INLINE const Value* callerLocal(const Task& task, const Value& reference) {
    if (reference.refScope != Scope::Local || reference.refDepth >= task.frames.size())
        return nullptr;
    const Frame& owner = task.frames[reference.refDepth];
    if (reference.refSlot >= owner.localCount)
        return nullptr;
    const Value* var = &task.locals[owner.base + reference.refSlot];
    return var->kind != ValueKind::Reference ? var : nullptr;
}

// A run-time error: it stops the task that met it.
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace Game::Script
