#pragma once

#include "Engine/status.h"

#include <utility>
#include <variant>

namespace Assets {

// A reader's result: the value or the error that stopped it, never both.
template <typename T> class ValueOrStatus {
public:
    ValueOrStatus(T value) : m_value(std::move(value)) {}
    ValueOrStatus(Engine::Status error) : m_value(std::move(error)) {}

    bool has_value() const { return m_value.index() == 0; }
    explicit operator bool() const { return has_value(); }

    T& value() { return std::get<0>(m_value); }
    const T& value() const { return std::get<0>(m_value); }
    const Engine::Status& error() const { return std::get<1>(m_value); }

private:
    std::variant<T, Engine::Status> m_value;
};

} // namespace Assets
