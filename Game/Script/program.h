#pragma once

#include "Game/Script/value.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Game::Script {

enum class Opcode : uint8_t {
    PushConst = 0,
    Load = 1,
    Store = 2,
    GetField = 3,
    SetField = 4,
    PushRef = 5,
    Neg = 6,
    Not = 7,
    Add = 8,
    Sub = 9,
    Mul = 10,
    Div = 11,
    IntDiv = 12,
    Mod = 13,
    And = 14,
    Or = 15,
    Eq = 16,
    Ne = 17,
    Lt = 18,
    Gt = 19,
    Le = 20,
    Ge = 21,
    Jump = 22,
    JumpIfFalse = 23,
    CallNative = 24,
    Call = 25,
    Return = 26,
    Pop = 27,
};

struct Instruction {
    Opcode opcode = Opcode::PushConst;
    Scope scope = Scope::Local;
    uint8_t field = 0; // vector component 0..3
    int32_t operand = 0;
    int32_t count = 0; // argument count of calls
    int32_t line = 0;  // source line for error reports
};

struct Routine {
    std::string name;
    bool isScript = false;  // a handler, startable by name
    bool hasResult = false; // a function: Return yields the local at resultSlot
    bool defined = false;   // its body was compiled
    int32_t paramCount = 0;
    std::vector<bool> byRef;
    std::vector<std::string> localTypes; // parameters first
    uint32_t resultSlot = 0;
    std::vector<Instruction> code;
};

struct Program {
    std::string name;
    std::string entityName; // lower-cased
    std::string entityType;
    std::vector<Value> constants;
    std::vector<std::string> nativeNames;
    std::vector<std::string> levelVarNames;
    std::vector<std::string> levelVarTypes;
    std::vector<std::string> globalTypes;
    std::vector<std::string> globalNames;
    std::vector<Routine> routines;
    std::unordered_map<std::string, uint32_t> routineIndex;
    std::vector<Value> globals;
    std::vector<uint32_t> levelVarSlots;   // engine level-variable index per Level slot
    std::vector<uint32_t> globalLevelVars; // engine level-variable index per global (level program only)
    uint32_t entity = 0;
    bool disabled = false;
    std::unordered_set<std::string> removedScripts;
};

// Text of an opcode, for disassembly and diagnostics.
const char* opcodeName(Opcode op);

} // namespace Game::Script
