#pragma once

#include "Engine/status.h"

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace Assets {

// Either the whole file's bytes or the error that stopped the read, never both.
class ReadResult {
public:
    ReadResult(std::vector<uint8_t> bytes) : m_value(std::move(bytes)) {}
    ReadResult(Engine::Status error) : m_value(std::move(error)) {}

    bool has_value() const { return m_value.index() == 0; }
    explicit operator bool() const { return has_value(); }

    std::vector<uint8_t>& value() { return std::get<0>(m_value); }
    const std::vector<uint8_t>& value() const { return std::get<0>(m_value); }
    const Engine::Status& error() const { return std::get<1>(m_value); }

private:
    std::variant<std::vector<uint8_t>, Engine::Status> m_value;
};

// Reads a whole file. Errors: 3 "cannot open <path>", 4 "cannot size <path>", 2 "short read on <path>",
// each with the path exactly as passed.
ReadResult readFile(const std::string& path);

std::string messageWithPath(const std::string& prefix, const std::string& path);

} // namespace Assets
