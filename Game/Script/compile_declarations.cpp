/*
 * Parses the const, type and var sections and fills the name tables that later expressions and
 * statements consult. Each section loops over its entries until the current token is not a plain
 * name, so a reserved word ends the section without being consumed, whether that word is the next
 * section's keyword or "begin".
 */
#include "Game/Script/compiler.h"

namespace Game::Script {

void Compiler::parseConstSection() {
    while (current().kind == TokenKind::Name && !isReserved(current())) {
        const std::string name = expectName();
        expectSymbol("=");
        Value value = parseConstant();
        // A repeated name overwrites the earlier value. The value may itself name an earlier
        // constant, because parseConstant looks names up.
        m_namedConstants[name] = std::move(value);
        expectSymbol(";");
    }
}

void Compiler::parseTypeSection() {
    while (current().kind == TokenKind::Name && !isReserved(current())) {
        const std::string name = expectName();
        expectSymbol("=");
        // An enumeration such as "(a, b, c)" makes a, b and c the integer constants 0, 1 and 2,
        // and makes the type an alias of integer.
        if (acceptSymbol("(")) {
            int64_t ordinal = 0;
            do
                m_namedConstants[expectName()] = Value::fromInteger(ordinal++);
            while (acceptSymbol(","));
            expectSymbol(")");
            m_typeAliases[name] = "integer";
        } else {
            m_typeAliases[name] = parseTypeName();
        }
        expectSymbol(";");
    }
}

void Compiler::parseVarSection(bool inRoutine) {
    for (;;) {
        // Stray semicolons between declarations are skipped.
        while (acceptSymbol(";")) {
        }
        if (current().kind != TokenKind::Name || isReserved(current()))
            return;
        std::vector<std::string> names;
        do
            names.push_back(expectName());
        while (acceptSymbol(","));
        expectSymbol(":");
        Scope scope = inRoutine ? Scope::Local : Scope::Global;
        // level_var and game_var put the names in the program's level list, even inside a routine.
        if (acceptWord("level_var") || acceptWord("game_var"))
            scope = Scope::Level;
        const std::string type = parseTypeName();
        expectSymbol(";");
        for (const auto& name : names) {
            if (scope == Scope::Level) {
                m_program.levelVarNames.push_back(name);
                m_program.levelVarTypes.push_back(type);
                m_programNames[name] = {Scope::Level,
                                        static_cast<uint32_t>(m_program.levelVarNames.size() - 1)};
            } else if (scope == Scope::Global) {
                m_program.globalNames.push_back(name);
                m_program.globalTypes.push_back(type);
                m_programNames[name] = {Scope::Global,
                                        static_cast<uint32_t>(m_program.globalNames.size() - 1)};
            } else {
                // A local's slot comes after the parameters, the result slot and any earlier
                // locals and temporaries.
                Routine& r = routine();
                r.localTypes.push_back(type);
                m_localNames[name] = {Scope::Local, static_cast<uint32_t>(r.localTypes.size() - 1)};
            }
        }
    }
}

} // namespace Game::Script
