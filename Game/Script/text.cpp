/*
 * Holds the out-of-line parts of the shared text type: construction, the empty-string fallback,
 * block deletion and the two operations that build new text. Both builders write in place only
 * when this value is the block's sole owner; otherwise they build a fresh block before releasing
 * the old one.
 */
#include "Game/Script/text.h"

#include <ostream>
#include <utility>

namespace Game::Script {

Text::Text(std::string text) {
    // Empty input makes no block, which keeps the rule that empty text has none.
    if (!text.empty())
        m_block = new Block{1, std::move(text)};
}

const std::string& Text::emptyString() {
    // Gives str() a lasting reference to return for blockless text without allocating.
    static const std::string empty;
    return empty;
}

void Text::destroy(Block* block) noexcept {
    delete block;
}

void Text::append(std::string_view more) {
    if (more.empty())
        return;
    if (!m_block) {
        m_block = new Block{1, std::string(more)};
    } else if (m_block->refs == 1) {
        m_block->text += more;
    } else {
        std::string joined;
        joined.reserve(m_block->text.size() + more.size());
        joined += m_block->text;
        joined += more;
        // The join is built from the shared block before release drops this value's count. That
        // count stays above zero here, because refs was above one.
        Block* own = new Block{1, std::move(joined)};
        release();
        m_block = own;
    }
}

void Text::assignJoined(const Text& a, const Text& b) {
    if (a.empty() && b.empty()) {
        release();
        m_block = nullptr;
        return;
    }
    // Sole ownership lets the existing string's capacity be reused; the branches below cover a or
    // b being this very block.
    if (m_block && m_block->refs == 1) {
        std::string& out = m_block->text;
        if (a.m_block == m_block) {
            out.append(b.str()); // b may be this block too: appending a string to itself is allowed
        } else if (b.m_block == m_block) {
            out.insert(0, a.str());
        } else {
            out.assign(a.str());
            out.append(b.str());
        }
        return;
    }
    std::string joined;
    joined.reserve(a.size() + b.size());
    joined += a.str();
    joined += b.str();
    Block* own = new Block{1, std::move(joined)};
    release();
    m_block = own;
}

std::ostream& operator<<(std::ostream& out, const Text& text) {
    return out << text.str();
}

} // namespace Game::Script
