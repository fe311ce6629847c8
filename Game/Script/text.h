#pragma once

#include "Game/Script/inlining.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace Game::Script {

// The text of a String value. Copies share one heap block, counted, so that copying a value copies
// a pointer; the empty text holds no block at all. Shared text is never changed in place (append
// copies it first), so every value keeps the plain string semantics. Values live on the game
// thread: the count is not atomic.
class Text {
public:
    Text() = default;
    explicit Text(std::string text);
    Text(const Text& other) noexcept : m_block(other.m_block) {
        if (m_block)
            ++m_block->refs;
    }
    Text(Text&& other) noexcept : m_block(other.m_block) { other.m_block = nullptr; }
    Text& operator=(const Text& other) noexcept {
        if (other.m_block)
            ++other.m_block->refs;
        release();
        m_block = other.m_block;
        return *this;
    }
    Text& operator=(Text&& other) noexcept {
        if (this != &other) {
            release();
            m_block = other.m_block;
            other.m_block = nullptr;
        }
        return *this;
    }
    TAVOMIRE_ALWAYS_INLINE ~Text() { release(); }

    const std::string& str() const { return m_block ? m_block->text : emptyString(); }
    operator const std::string&() const { return str(); }
    operator std::string_view() const { return str(); }

    size_t size() const { return m_block ? m_block->text.size() : 0; }
    bool empty() const { return size() == 0; }
    const char* c_str() const { return str().c_str(); }
    const char* data() const { return str().data(); }
    char operator[](size_t i) const { return str()[i]; }
    std::string substr(size_t pos = 0, size_t count = std::string::npos) const {
        return str().substr(pos, count);
    }

    // Adds more at the end; a block another value shares is copied first.
    void append(std::string_view more);
    // Becomes a followed by b (either may be this text), writing into the own block when no other
    // value shares it, so that a variable that is built again and again keeps its storage.
    void assignJoined(const Text& a, const Text& b);

    friend bool operator==(const Text& a, const Text& b) {
        return a.m_block == b.m_block || a.str() == b.str();
    }
    friend bool operator==(const Text& a, std::string_view b) { return std::string_view(a.str()) == b; }
    friend std::string operator+(const Text& a, const Text& b) { return a.str() + b.str(); }
    friend std::string operator+(const Text& a, std::string_view b) {
        std::string out = a.str();
        out += b;
        return out;
    }
    friend std::string operator+(std::string_view a, const Text& b) {
        std::string out(a);
        out += b.str();
        return out;
    }
    friend std::ostream& operator<<(std::ostream& out, const Text& text);

private:
    struct Block {
        uint32_t refs = 1;
        std::string text;
    };

    static const std::string& emptyString();
    TAVOMIRE_ALWAYS_INLINE void release() noexcept {
        if (m_block && --m_block->refs == 0)
            destroy(m_block);
    }
    static void destroy(Block* block) noexcept;

    Block* m_block = nullptr;
};

} // namespace Game::Script
