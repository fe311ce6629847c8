/*
 * Shared machinery of the compiler: a two-token cursor, lookup of variables, constants and type
 * aliases, and registration of routines. It also emits instructions into the routine being
 * compiled, storing each constant and native name once and finding it again through hash tables.
 * compileSource drives one compilation and turns any failure into an error message in the result.
 */
#include "Game/Script/compiler.h"

#include <algorithm>
#include <cstring>

namespace Game::Script {

uint8_t vectorField(const std::string& name) {
    if (name == "x" || name == "red")
        return 0;
    if (name == "y" || name == "green")
        return 1;
    if (name == "z" || name == "blue")
        return 2;
    if (name == "alpha" || name == "w")
        return 3;
    // This message is thrown directly, so it has no "line n:" prefix.
    throw CompileError("unknown field ." + name);
}

Compiler::Compiler(TokenStream& tokens, const ConstantTable& engineConstants)
    : m_tokens(tokens), m_engineConstants(engineConstants) {
    m_tokens.next(m_lookahead[0]);
    // The second token is read only when the first is not End, so nothing is requested after End.
    if (m_lookahead[0].kind != TokenKind::End)
        m_tokens.next(m_lookahead[1]);
}

void Compiler::failExpected(TokenText expected) const {
    fail(std::string("expected '") + expected.text + "', found '" + current().text + "'");
}

std::string Compiler::expectName() {
    if (current().kind != TokenKind::Name)
        fail("expected a name, found '" + current().text + "'");
    std::string name = current().text;
    advance();
    return name;
}

const ScopeEntry* Compiler::findVariable(const std::string& name) const {
    // Locals are consulted only while a routine is being compiled, and they hide program names
    // with the same spelling.
    if (m_routine) {
        auto it = m_localNames.find(name);
        if (it != m_localNames.end())
            return &it->second;
    }
    auto it = m_programNames.find(name);
    if (it != m_programNames.end())
        return &it->second;
    return nullptr;
}

bool Compiler::lookupConstant(const std::string& name, Value& out) const {
    // Lookup order is true/false/nil, then the program's own constants, then the engine's. So a
    // program constant hides an engine constant of the same name. Engine constants always come
    // back as integers.
    if (name == "true" || name == "false") {
        out = Value::fromBoolean(name == "true");
        return true;
    }
    if (name == "nil") {
        out = Value::nil();
        return true;
    }
    if (auto it = m_namedConstants.find(name); it != m_namedConstants.end()) {
        out = it->second;
        return true;
    }
    if (auto it = m_engineConstants.find(name); it != m_engineConstants.end()) {
        out = Value::fromInteger(it->second);
        return true;
    }
    return false;
}

Value Compiler::parseConstant() {
    bool negative = false;
    if (acceptSymbol("-"))
        negative = true;
    else
        acceptSymbol("+");
    const Token& token = current();
    Value value;
    switch (token.kind) {
    case TokenKind::Integer:
        value = Value::fromInteger(token.integer);
        break;
    case TokenKind::Real:
        value = Value::fromReal(token.real);
        break;
    case TokenKind::String:
        value = Value::fromString(token.text);
        break;
    case TokenKind::Name:
        if (!lookupConstant(token.text, value))
            fail("'" + token.text + "' is not a constant");
        break;
    default:
        fail("expected a constant");
    }
    advance();
    // A real is negated by flipping its sign. An integer is negated through unsigned arithmetic,
    // so the most negative integer wraps to itself instead of overflowing.
    if (negative) {
        if (value.kind == ValueKind::Real)
            value.real = -value.real;
        else
            value.integer = static_cast<int64_t>(0 - static_cast<uint64_t>(value.integer));
    }
    return value;
}

std::string Compiler::parseTypeName() {
    std::string name = expectName();
    // Whatever lies in brackets after the name is skipped and not kept in the type name.
    if (acceptSymbol("[")) {
        while (!atSymbol("]") && current().kind != TokenKind::End)
            advance();
        expectSymbol("]");
    }
    auto alias = m_typeAliases.find(name);
    // Aliases are stored already resolved, so one lookup follows a chain: after "a = integer; b =
    // a;" the name b gives integer.
    return alias != m_typeAliases.end() ? alias->second : name;
}

uint32_t Compiler::addRoutine(const std::string& name) {
    // The next index is offered. Only a new name appends a routine and a parameter-name entry,
    // which keeps both vectors aligned by index.
    const auto [it, added] =
        m_program.routineIndex.try_emplace(name, static_cast<uint32_t>(m_program.routines.size()));
    if (added) {
        Routine routine;
        routine.name = name;
        m_program.routines.push_back(std::move(routine));
        m_parameterNames.emplace_back();
    }
    return it->second;
}

Routine& Compiler::routine() {
    if (!m_routine)
        fail("code outside a routine");
    return m_program.routines[*m_routine];
}

const Routine& Compiler::routine() const {
    if (!m_routine)
        fail("code outside a routine");
    return m_program.routines[*m_routine];
}

int32_t Compiler::emit(Opcode opcode, int32_t operand, Scope scope, uint8_t field) {
    Routine& r = routine();
    Instruction ins;
    ins.opcode = opcode;
    ins.scope = scope;
    ins.field = field;
    ins.operand = operand;
    // Each instruction records the line of the current token, for error reports.
    ins.line = current().line;
    r.code.push_back(ins);
    // The returned index lets patchJump fill in a jump target later.
    return static_cast<int32_t>(r.code.size() - 1);
}

namespace {

// What makes two constants the same entry: every payload, the real's bits included (0.0 and -0.0
// stay apart, and so do the kinds, letter case and sign).
struct ConstantKey {
    ValueKind kind = ValueKind::Nil;
    int64_t integer = 0;
    uint64_t real = 0;
    uint32_t vector[3] = {};
    std::string_view text;

    static ConstantKey of(const Value& value) {
        ConstantKey key;
        key.kind = value.kind;
        key.integer = value.integer;
        std::memcpy(&key.real, &value.real, sizeof key.real);
        std::memcpy(&key.vector[0], &value.vector.x, sizeof(float));
        std::memcpy(&key.vector[1], &value.vector.y, sizeof(float));
        std::memcpy(&key.vector[2], &value.vector.z, sizeof(float));
        key.text = value.text;
        return key;
    }
    uint64_t hash() const {
        uint64_t h = mixHash(static_cast<uint64_t>(kind), static_cast<uint64_t>(integer));
        h = mixHash(h, real);
        // The three vector words are folded into one value before mixing. The text is mixed in
        // only when it is non-empty.
        h = mixHash(h, (uint64_t(vector[0]) << 32 | vector[1]) ^ (uint64_t(vector[2]) << 16));
        return text.empty() ? h : mixHash(h, hashText(text));
    }
    bool operator==(const ConstantKey& other) const {
        return kind == other.kind && integer == other.integer && real == other.real &&
               vector[0] == other.vector[0] && vector[1] == other.vector[1] && vector[2] == other.vector[2] &&
               text == other.text;
    }
};

// The entry of the constant with that key; `added` when it is to be appended as the next one.
std::pair<uint32_t, bool> constantEntry(IndexTable& table, const std::vector<Value>& constants,
                                        const ConstantKey& key) {
    return table.findOrAdd(key.hash(), static_cast<uint32_t>(constants.size()),
                           [&](uint32_t entry) { return ConstantKey::of(constants[entry]) == key; });
}

} // namespace

// Equal constants share one entry: a program repeats the same few literals many times over.
void Compiler::emitConstant(Value value) {
    const ConstantKey key = ConstantKey::of(value);
    const auto [entry, added] = constantEntry(m_constantTable, m_program.constants, key);
    if (added)
        m_program.constants.push_back(std::move(value));
    // The entry is the constant's position in the program's constants, because new entries are
    // appended in the same order the table numbers them.
    emit(Opcode::PushConst, static_cast<int32_t>(entry));
}

// A string literal, its value made only the first time its text is met.
void Compiler::emitString(std::string_view text) {
    // The key is built from the text without making a Value, so a repeated string literal costs no
    // new string.
    ConstantKey key;
    key.kind = ValueKind::String;
    key.text = text;
    const auto [entry, added] = constantEntry(m_constantTable, m_program.constants, key);
    if (added)
        m_program.constants.push_back(Value::fromString(std::string(text)));
    emit(Opcode::PushConst, static_cast<int32_t>(entry));
}

int32_t Compiler::codeSize() const {
    return static_cast<int32_t>(routine().code.size());
}

void Compiler::patchJump(int32_t index) {
    // The target is the index that the next emitted instruction will take.
    routine().code[static_cast<size_t>(index)].operand = codeSize();
}

uint32_t Compiler::addTemporary() {
    Routine& r = routine();
    // Temporaries are never reused within a routine. Each one adds a slot after all those already
    // declared.
    r.localTypes.push_back("integer");
    return static_cast<uint32_t>(r.localTypes.size() - 1);
}

uint32_t Compiler::nativeIndex(const std::string& name) {
    std::vector<std::string>& names = m_program.nativeNames;
    // Names are deduplicated the same way as constants: the entry is the name's position in
    // nativeNames.
    const auto [entry, added] = m_nativeTable.findOrAdd(hashText(name), static_cast<uint32_t>(names.size()),
                                                        [&](uint32_t known) { return names[known] == name; });
    if (added)
        names.push_back(name);
    return entry;
}

void Compiler::fail(const std::string& message) const {
    // The line comes from the current token, where compiling stopped.
    throw CompileError("line " + std::to_string(current().line) + ": " + message);
}

CompileResult compileSource(std::string_view source, const ConstantTable& constants) {
    CompileResult result;
    TokenStream tokens(source);
    try {
        Compiler compiler(tokens, constants);
        compiler.compileProgram();
        // This is reached only when the whole program compiled without a CompileError.
        result.program = compiler.takeProgram();
        result.ok = true;
    } catch (const CompileError& error) {
        result.error = error.what();
    }
    // A lexical error anywhere in the text is the one reported, as if the whole text had been read
    // before compiling: read on past the point where compiling stopped.
    Token rest;
    do
        tokens.next(rest);
    while (rest.kind != TokenKind::End);
    if (!tokens.error().empty()) {
        result.ok = false;
        result.program = {};
        result.error = tokens.error();
    }
    return result;
}

} // namespace Game::Script
