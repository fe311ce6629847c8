#pragma once

#include "Game/Script/engine.h"
#include "tests/support/script_assembler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ScriptTest {

using Game::Script::Engine;
using Game::Script::NativeCall;
using Game::Script::Value;
using Game::Script::ValueKind;

// Same kind and same payloads (a NaN real equals a NaN real).
inline bool sameValue(const Value& a, const Value& b) {
    if (a.kind != b.kind || a.integer != b.integer || a.text != b.text || !(a.vector == b.vector) ||
        a.refScope != b.refScope || a.refDepth != b.refDepth || a.refSlot != b.refSlot)
        return false;
    return a.real == b.real || (std::isnan(a.real) && std::isnan(b.real));
}

// A vector value; `w` is the fourth (integer) component.
inline Value vec(float x, float y, float z, int64_t w = 0) {
    return Value::fromVector({x, y, z}, w);
}
inline const Value kNil;

// Short makers for the tables of operands.
inline Value I(int64_t v) {
    return Value::fromInteger(v);
}
inline Value R(double v) {
    return Value::fromReal(v);
}
inline Value B(bool v) {
    return Value::fromBoolean(v);
}
inline Value S(const char* v) {
    return Value::fromString(v);
}

inline std::string describe(const std::vector<Value>& values) {
    std::string out;
    for (const auto& v : values)
        out += (out.empty() ? "" : ", ") + TestSupport::valueText(v);
    return out;
}

// An engine with the builtins and a recording native "out" (argument 0 is recorded).
struct VmHarness {
    Engine engine;
    std::vector<Value> outputs;

    VmHarness() {
        engine.registerNative("out", [this](NativeCall& call) {
            outputs.push_back(call.arg(0));
            return Value::nil();
        });
        engine.registerBuiltins();
    }
    uint32_t add(const TestSupport::ProgramBuilder& builder) { return engine.addProgram(builder.program); }
    // Runs updates and returns what was written to standard error meanwhile.
    std::string update(int count = 1, double dt = 0.125) {
        testing::internal::CaptureStderr();
        for (int i = 0; i < count; ++i)
            engine.update(dt);
        return testing::internal::GetCapturedStderr();
    }
    std::string outputText() const { return describe(outputs); }
};

} // namespace ScriptTest
