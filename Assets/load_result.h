#pragma once

#include "Engine/status.h"

#include <utility>
#include <variant>

namespace Assets {

// What a base-game file reader returns: the parsed record or the error that stopped it, never both.
template <class T> class LoadResult {
public:
    LoadResult(T value) : m_value(std::in_place_index<0>, std::move(value)) {}
    LoadResult(Engine::Status error) : m_value(std::in_place_index<1>, std::move(error)) {}

    bool has_value() const { return m_value.index() == 0; }
    explicit operator bool() const { return has_value(); }

    T& value() { return std::get<0>(m_value); }
    const T& value() const { return std::get<0>(m_value); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    const Engine::Status& error() const { return std::get<1>(m_value); }

private:
    std::variant<T, Engine::Status> m_value;
};

} // namespace Assets
