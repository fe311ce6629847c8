#pragma once

#include "Game/Script/constants.h"
#include "Game/Script/index_table.h"
#include "Game/Script/lexer.h"
#include "Game/Script/program.h"
#include "Game/Script/value.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Game::Script {

// A failed compilation; the message is complete ("line <n>: ..." where a line applies).
class CompileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ScopeEntry {
    Scope scope = Scope::Local;
    uint32_t slot = 0;
};

struct Parameter {
    std::string name;
    std::string typeName;
    bool byRef = false;
};

// The parts of a program (its first members up to routineIndex), or the error message.
struct CompileResult {
    bool ok = false;
    Program program;
    std::string error;
};

// Vector component of a field name: x/red 0, y/green 1, z/blue 2, alpha/w 3; throws for others.
uint8_t vectorField(const std::string& name);

// Single-pass recursive-descent compiler of one program, emitting bytecode as it parses.
class Compiler {
public:
    // Expression and statement nesting beyond this is a compile error rather than a deep recursion.
    static constexpr int kMaxNesting = 500;

    // Reads its tokens from `tokens` as it goes, looking at two at a time.
    Compiler(TokenStream& tokens, const ConstantTable& engineConstants);

    // Program head, top-level items, final "end", call resolution and the definedness check.
    void compileProgram();
    Program takeProgram() { return std::move(m_program); }

    // Token cursor.
    bool acceptSymbol(TokenText symbol) {
        if (!atSymbol(symbol))
            return false;
        advance();
        return true;
    }
    bool acceptWord(TokenText word) {
        if (!atWord(word))
            return false;
        advance();
        return true;
    }
    void expectSymbol(TokenText symbol) {
        if (!acceptSymbol(symbol))
            failExpected(symbol);
    }
    void expectWord(TokenText word) {
        if (!acceptWord(word))
            failExpected(word);
    }
    std::string expectName();
    bool isReserved(const Token& token) const {
        return token.kind == TokenKind::Name && token.id >= 1 && token.id <= kReservedWordCount;
    }

    // Names and constants. A variable found stays where it is until its routine ends.
    const ScopeEntry* findVariable(const std::string& name) const;
    bool lookupConstant(const std::string& name, Value& out) const;
    Value parseConstant();
    std::string parseTypeName();
    // The routine's index, the routine added (undefined, without code) when it is new.
    uint32_t addRoutine(const std::string& name);

    // Emission into the routine being compiled.
    int32_t emit(Opcode opcode, int32_t operand = 0, Scope scope = Scope::Local, uint8_t field = 0);
    void emitConstant(Value value);
    void emitString(std::string_view text);
    int32_t codeSize() const;
    void patchJump(int32_t index);
    uint32_t addTemporary();

    [[noreturn]] void fail(const std::string& message) const;

    // Expressions.
    void compileExpression();
    void compileSimpleExpression();
    void compileTerm();
    void compileFactor();
    void compileCall(const std::string& name);

    // Statements.
    void compileStatement();
    void compileStatementList(TokenText terminator);
    void compileFor();

    // Declarations.
    void parseConstSection();
    void parseTypeSection();
    void parseVarSection(bool inRoutine);

    // Routines and program structure.
    void parseEntitySection();
    void parseRoutine();
    void parseScriptHandler();
    // Parameter names as parseRoutine keeps them: each followed by one space.
    void compileRoutineBody(uint32_t routineIndex, std::string_view parameterNames);
    void resolveCalls();

private:
    // Counts nesting across expressions and statements.
    class NestingGuard {
    public:
        explicit NestingGuard(Compiler& c) : m_c(c) {
            if (++m_c.m_nesting > kMaxNesting)
                m_c.fail("nesting too deep");
        }
        ~NestingGuard() { --m_c.m_nesting; }
        NestingGuard(const NestingGuard&) = delete;
        NestingGuard& operator=(const NestingGuard&) = delete;

    private:
        Compiler& m_c;
    };

    // The current token and the one after it take turns in two places, so that moving on copies
    // nothing: the place the current token leaves takes the token after the new current one.
    const Token& current() const { return m_lookahead[m_currentAt]; }
    // The token after the current one; the End token itself at the end.
    const Token& next() const {
        return current().kind == TokenKind::End ? current() : m_lookahead[m_currentAt ^ 1];
    }
    void advance() {
        if (current().kind == TokenKind::End)
            return;
        m_currentAt ^= 1;
        if (current().kind != TokenKind::End)
            m_tokens.next(m_lookahead[m_currentAt ^ 1]);
    }
    [[noreturn]] void failExpected(TokenText expected) const;
    bool atSymbol(TokenText symbol) const {
        return current().kind == TokenKind::Symbol && current().id == symbol.id;
    }
    bool atWord(TokenText word) const { return current().kind == TokenKind::Name && current().id == word.id; }
    Routine& routine();
    const Routine& routine() const;
    uint32_t nativeIndex(const std::string& name);
    void compileVectorField();
    void compileCase();

    TokenStream& m_tokens;
    Token m_lookahead[2];
    unsigned m_currentAt = 0;
    const ConstantTable& m_engineConstants;
    Program m_program;
    std::unordered_map<std::string, Value> m_namedConstants;
    std::unordered_map<std::string, std::string> m_typeAliases;
    std::unordered_map<std::string, ScopeEntry> m_programNames;
    std::unordered_map<std::string, ScopeEntry> m_localNames;
    std::vector<Parameter> m_parameters;       // reused storage for a routine's parameter list
    std::vector<std::string> m_parameterNames; // by routine, for a body given after its declaration
    IndexTable m_nativeTable;                  // finds an entry of the program's native names
    IndexTable m_constantTable;                // finds an entry of the program's constants
    std::vector<Instruction> m_codeStorage;    // reused storage for the code of the routine being compiled
    std::optional<uint32_t> m_routine;         // index of the routine being compiled
    int m_nesting = 0;
};

// Tokenizes and compiles one source text.
CompileResult compileSource(std::string_view source, const ConstantTable& constants);

} // namespace Game::Script
