/*
 * ProgramBuilder owns the Program being built and appends routines, constants, native names and
 * global or level variables to it, returning each one's index. RoutineBuilder is a small handle
 * holding a pointer to the ProgramBuilder and a routine index, and it looks the routine up again
 * on every access. valueText, scopeText and disassemble turn a Program back into one text line per
 * instruction. A RoutineBuilder must not outlive the ProgramBuilder it points to.
 */
#pragma once

// Builds script programs instruction by instruction, so the machine can be tested without the
// compiler, and prints routines back as text for comparing compiled code.

#include "Game/Script/program.h"
#include "Game/Script/value.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

using Game::Script::Opcode;
using Game::Script::Scope;
using Game::Script::Value;

class ProgramBuilder;

// Appends instructions to one routine of a ProgramBuilder. Every instruction takes the current line.
class RoutineBuilder {
public:
    // Holds an index rather than a Routine reference, because adding another routine may
    // reallocate program.routines and leave a reference dangling.
    RoutineBuilder(ProgramBuilder& program, uint32_t index) : m_program(&program), m_index(index) {}

    // Sets the line stamped on every later instruction until it is set again; it starts at 1.
    RoutineBuilder& line(int32_t n) {
        m_line = n;
        return *this;
    }
    RoutineBuilder& op(Opcode opcode, int32_t operand = 0, Scope scope = Scope::Local, uint8_t field = 0,
                       int32_t count = 0);
    RoutineBuilder& push(Value v);
    RoutineBuilder& pushInt(int64_t v) { return push(Value::fromInteger(v)); }
    RoutineBuilder& pushReal(double v) { return push(Value::fromReal(v)); }
    RoutineBuilder& pushString(std::string v) { return push(Value::fromString(std::move(v))); }
    RoutineBuilder& load(Scope s, int32_t slot) { return op(Opcode::Load, slot, s); }
    RoutineBuilder& store(Scope s, int32_t slot) { return op(Opcode::Store, slot, s); }
    RoutineBuilder& pushRef(Scope s, int32_t slot) { return op(Opcode::PushRef, slot, s); }
    // Only the field number is encoded; the operand stays 0 and the scope stays Local.
    RoutineBuilder& getField(uint8_t field) { return op(Opcode::GetField, 0, Scope::Local, field); }
    RoutineBuilder& setField(Scope s, int32_t slot, uint8_t field) {
        return op(Opcode::SetField, slot, s, field);
    }
    RoutineBuilder& jump(int32_t target) { return op(Opcode::Jump, target); }
    RoutineBuilder& jumpIfFalse(int32_t target) { return op(Opcode::JumpIfFalse, target); }
    RoutineBuilder& callNative(const std::string& name, int32_t count);
    // The routine index goes in the operand and the argument count in count; {} value-initialises
    // the scope.
    RoutineBuilder& call(uint32_t routine, int32_t count) {
        return op(Opcode::Call, int32_t(routine), {}, 0, count);
    }
    RoutineBuilder& ret() { return op(Opcode::Return); }
    RoutineBuilder& pop() { return op(Opcode::Pop); }
    // Adds a local of the given type and returns its slot.
    uint32_t local(const std::string& type);
    // Index the next instruction will get.
    int32_t here() const;
    // Rewrites an earlier instruction's operand, for forward jumps. Record here(), emit the jump
    // with a placeholder target, then call patch once the target instruction's index is known.
    void patch(int32_t at, int32_t target);
    Game::Script::Routine& routine();
    uint32_t index() const { return m_index; }

private:
    ProgramBuilder* m_program;
    uint32_t m_index;
    int32_t m_line = 1;
};

class ProgramBuilder {
public:
    // The program name is always "test"; the entity type defaults to et_object.
    explicit ProgramBuilder(const std::string& entityName, const std::string& entityType = "et_object") {
        program.name = "test";
        program.entityName = entityName;
        program.entityType = entityType;
    }

    // The returned index is the position of the name and type in the parallel globalNames and
    // globalTypes vectors. A repeated name is appended again, not merged.
    uint32_t global(const std::string& name, const std::string& type) {
        program.globalNames.push_back(name);
        program.globalTypes.push_back(type);
        return uint32_t(program.globalNames.size() - 1);
    }
    uint32_t levelVar(const std::string& name, const std::string& type) {
        program.levelVarNames.push_back(name);
        program.levelVarTypes.push_back(type);
        return uint32_t(program.levelVarNames.size() - 1);
    }
    // A handler: one local (its result slot) of type integer.
    RoutineBuilder script(const std::string& name) {
        auto& r = add(name);
        r.isScript = true;
        r.localTypes = {"integer"};
        r.defined = true;
        // The index is taken after add has appended the routine, so size - 1 is that new routine.
        return RoutineBuilder(*this, uint32_t(program.routines.size() - 1));
    }
    // A procedure or function: parameters (type, by reference), then its result slot.
    RoutineBuilder routine(const std::string& name, const std::vector<std::pair<std::string, bool>>& params,
                           bool hasResult = false, const std::string& resultType = "integer") {
        auto& r = add(name);
        r.hasResult = hasResult;
        r.defined = true;
        r.paramCount = int32_t(params.size());
        for (const auto& [type, byRef] : params) {
            r.localTypes.push_back(type);
            r.byRef.push_back(byRef);
        }
        // The result slot follows the parameters. With two parameters, they are locals 0 and 1 and
        // the result is local 2. The slot is added even when hasResult is false.
        r.resultSlot = uint32_t(params.size());
        r.localTypes.push_back(resultType);
        return RoutineBuilder(*this, uint32_t(program.routines.size() - 1));
    }
    // Constants are not deduplicated, so pushing the same value twice yields two entries.
    uint32_t constant(Value v) {
        program.constants.push_back(std::move(v));
        return uint32_t(program.constants.size() - 1);
    }
    // Native names are deduplicated by a linear search, so repeated callNative calls with one name
    // share a single index.
    uint32_t nativeName(const std::string& name) {
        for (size_t i = 0; i < program.nativeNames.size(); ++i)
            if (program.nativeNames[i] == name)
                return uint32_t(i);
        program.nativeNames.push_back(name);
        return uint32_t(program.nativeNames.size() - 1);
    }

    Game::Script::Program program;

private:
    // Adding a name already in routineIndex points that name at the new routine, while the old
    // routine stays in routines. The returned reference holds only until the next routine is
    // added.
    Game::Script::Routine& add(const std::string& name) {
        program.routineIndex[name] = uint32_t(program.routines.size());
        program.routines.emplace_back();
        program.routines.back().name = name;
        return program.routines.back();
    }
};

// Every instruction is built here, stamped with the current line and appended to this routine's
// code.
inline RoutineBuilder& RoutineBuilder::op(Opcode opcode, int32_t operand, Scope scope, uint8_t field,
                                          int32_t count) {
    Game::Script::Instruction ins;
    ins.opcode = opcode;
    ins.operand = operand;
    ins.scope = scope;
    ins.field = field;
    ins.count = count;
    ins.line = m_line;
    routine().code.push_back(ins);
    return *this;
}
inline RoutineBuilder& RoutineBuilder::push(Value v) {
    // The constant's index in program.constants becomes the PushConst operand.
    return op(Opcode::PushConst, int32_t(m_program->constant(std::move(v))));
}
inline RoutineBuilder& RoutineBuilder::callNative(const std::string& name, int32_t count) {
    return op(Opcode::CallNative, int32_t(m_program->nativeName(name)), {}, 0, count);
}
// Returns the new local's slot. In a script, slot 0 is the result, so the first local added there
// gets slot 1.
inline uint32_t RoutineBuilder::local(const std::string& type) {
    routine().localTypes.push_back(type);
    return uint32_t(routine().localTypes.size() - 1);
}
// Reads through m_program directly because routine() is not const.
inline int32_t RoutineBuilder::here() const {
    return int32_t(m_program->program.routines[m_index].code.size());
}
inline void RoutineBuilder::patch(int32_t at, int32_t target) {
    routine().code[size_t(at)].operand = target;
}
inline Game::Script::Routine& RoutineBuilder::routine() {
    return m_program->program.routines[m_index];
}

// A value as disassembly text: 5, 2.5, 'abc', true, nil, entity 3, (1, 2, 3 | 0), ref local 0 @1.
inline std::string valueText(const Value& v) {
    std::ostringstream out;
    switch (v.kind) {
    case Game::Script::ValueKind::Nil:
        return "nil";
    case Game::Script::ValueKind::Integer:
        return std::to_string(v.integer);
    case Game::Script::ValueKind::Real:
        out << v.real;
        // A real printed without a dot or exponent, such as 5, becomes 5.0, so it stays distinct
        // from the integer 5.
        return out.str().find_first_of(".e") == std::string::npos ? out.str() + ".0" : out.str();
    case Game::Script::ValueKind::Boolean:
        // Booleans keep their truth value in the integer field.
        return v.integer ? "true" : "false";
    case Game::Script::ValueKind::String:
        return "'" + v.text + "'";
    case Game::Script::ValueKind::Entity:
        return "entity " + std::to_string(v.integer);
    case Game::Script::ValueKind::Vector:
        // Prints x, y and z, then the value's integer field after the bar.
        out << "(" << v.vector.x << ", " << v.vector.y << ", " << v.vector.z << " | " << v.integer << ")";
        return out.str();
    case Game::Script::ValueKind::Reference:
        // The scope is printed as its underlying number, not through scopeText, in the form ref
        // <number>:<slot>@<depth>.
        return "ref " + std::to_string(int(v.refScope)) + ":" + std::to_string(v.refSlot) + "@" +
               std::to_string(v.refDepth);
    }
    // Reached only for a kind outside the enumerators listed above.
    return "?";
}

inline const char* scopeText(Scope s) {
    switch (s) {
    case Scope::Local:
        return "local";
    case Scope::Global:
        return "global";
    case Scope::Level:
        return "level";
    }
    return "scope?";
}

// One line per instruction, "index: Opcode operands", e.g. "3: Load local 1", "4: PushConst 5",
// "7: JumpIfFalse 12", "9: CallNative out 1", "10: Call helper 2", "11: SetField global 0 2".
inline std::string disassemble(const Game::Script::Program& program, const Game::Script::Routine& routine) {
    std::ostringstream out;
    for (size_t i = 0; i < routine.code.size(); ++i) {
        const auto& ins = routine.code[i];
        out << i << ": " << Game::Script::opcodeName(ins.opcode);
        // The operand is reinterpreted as unsigned, so a negative operand becomes a huge index
        // that fails the bounds checks below and prints ?.
        auto index = size_t(uint32_t(ins.operand));
        switch (ins.opcode) {
        case Opcode::PushConst:
            out << " " << (index < program.constants.size() ? valueText(program.constants[index]) : "?");
            break;
        case Opcode::Load:
        case Opcode::Store:
        case Opcode::PushRef:
            out << " " << scopeText(ins.scope) << " " << ins.operand;
            break;
        case Opcode::SetField:
            out << " " << scopeText(ins.scope) << " " << ins.operand << " " << int(ins.field);
            break;
        case Opcode::GetField:
            out << " " << int(ins.field);
            break;
        case Opcode::Jump:
        case Opcode::JumpIfFalse:
            out << " " << ins.operand;
            break;
        case Opcode::CallNative:
            out << " " << (index < program.nativeNames.size() ? program.nativeNames[index] : "?") << " "
                << ins.count;
            break;
        case Opcode::Call:
            out << " " << (index < program.routines.size() ? program.routines[index].name : "?") << " "
                << ins.count;
            break;
        // Opcodes with no operands, such as Return and Pop, print only their name.
        default:
            break;
        }
        out << "\n";
    }
    return out.str();
}

} // namespace TestSupport
