/*
 * Compiles the program's outer structure: the "scriptmain" heading, top-level sections in any
 * order and number, and routine and script handler headings with their bodies. Routines are
 * registered by name before their bodies are compiled, so a forward heading and its later
 * definition share one entry. Calls are matched to routines only after the final "end", which lets
 * a routine call one defined further down.
 */
#include "Game/Script/compiler.h"

namespace Game::Script {

void Compiler::compileProgram() {
    expectWord("scriptmain");
    m_program.name = expectName();
    expectSymbol(";");
    for (;;) {
        if (atWord("end"))
            break;
        if (acceptWord("entity"))
            parseEntitySection();
        else if (acceptWord("const"))
            parseConstSection();
        else if (acceptWord("type"))
            parseTypeSection();
        else if (acceptWord("var"))
            parseVarSection(false);
        else if (atWord("procedure") || atWord("function"))
            parseRoutine();
        else if (acceptWord("script"))
            parseScriptHandler();
        else
            fail("unexpected '" + current().text + "' at the top level");
    }
    expectWord("end");
    resolveCalls();
    for (const auto& r : m_program.routines) {
        if (!r.defined)
            throw CompileError("routine '" + r.name + "' is declared but never defined");
    }
}

void Compiler::parseEntitySection() {
    // Only the first entry is kept. Each entry's tokens before ":" are joined without spaces, so
    // "a", ".", "b" give "a.b".
    while (current().kind != TokenKind::End && !isReserved(current())) {
        std::string joined;
        while (!atSymbol(":") && current().kind != TokenKind::End) {
            joined += current().text;
            advance();
        }
        expectSymbol(":");
        const std::string type = expectName();
        expectSymbol(";");
        if (m_program.entityName.empty()) {
            m_program.entityName = joined;
            m_program.entityType = type;
        }
    }
}

void Compiler::parseRoutine() {
    const bool isFunction = atWord("function");
    advance();
    const std::string name = expectName();
    // A second heading for a name reuses its routine, as happens for a body given after a forward
    // declaration.
    const uint32_t index = addRoutine(name);
    std::vector<Parameter>& parameters = m_parameters;
    parameters.clear();
    const bool hasList = acceptSymbol("(");
    if (hasList) {
        // Parameter groups are separated by ";". A group's "var" makes all of its names
        // by-reference, and the type after ":" is given to every name in the group.
        while (!atSymbol(")")) {
            const bool byRef = acceptWord("var");
            const size_t first = parameters.size();
            do
                parameters.push_back({expectName(), {}, byRef});
            while (acceptSymbol(","));
            expectSymbol(":");
            const std::string type = parseTypeName();
            for (size_t i = first; i < parameters.size(); ++i)
                parameters[i].typeName = type;
            if (!acceptSymbol(";"))
                break;
        }
        expectSymbol(")");
    }
    std::optional<std::string> resultType;
    if (acceptSymbol(":"))
        resultType = parseTypeName();
    expectSymbol(";");

    Routine& r = m_program.routines[index];
    if (isFunction)
        r.hasResult = true;
    // Parameters are set from the first heading or from any heading with a list. Example:
    // "function f(var a, b: integer; c: real): real;" gives paramCount 3, byRef true, true, false,
    // localTypes integer, integer, real, real, resultSlot 3 and names "a b c ". A later heading
    // without a list only replaces the result type.
    if (hasList || r.localTypes.empty()) {
        r.paramCount = static_cast<int32_t>(parameters.size());
        r.byRef.clear();
        r.localTypes.clear();
        std::string& names = m_parameterNames[index];
        names.clear();
        for (const auto& p : parameters) {
            r.byRef.push_back(p.byRef);
            r.localTypes.push_back(p.typeName);
            names += p.name;
            names += ' ';
        }
        r.localTypes.push_back(resultType ? *resultType : "integer");
        r.resultSlot = static_cast<uint32_t>(r.paramCount);
    } else if (resultType) {
        r.localTypes.resize(std::max(r.localTypes.size(), static_cast<size_t>(r.paramCount) + 1));
        r.localTypes[static_cast<size_t>(r.paramCount)] = *resultType;
    }
    if (acceptWord("forward")) {
        expectSymbol(";");
        return;
    }
    // A heading followed by none of forward, var, const or begin leaves the routine without a
    // body.
    if (atWord("var") || atWord("const") || atWord("begin"))
        compileRoutineBody(index, m_parameterNames[index]);
}

void Compiler::parseScriptHandler() {
    const std::string name = expectName();
    expectSymbol(";");
    const uint32_t index = addRoutine(name);
    Routine& r = m_program.routines[index];
    // A handler has no parameter names and one integer slot as its result. Marking it as a script
    // keeps resolveCalls from turning calls to its name into direct calls.
    r.isScript = true;
    r.localTypes = {"integer"};
    r.resultSlot = 0;
    compileRoutineBody(index, {});
}

void Compiler::compileRoutineBody(uint32_t routineIndex, std::string_view parameterNames) {
    m_routine = routineIndex;
    Routine& r = m_program.routines[routineIndex];
    // Slots past the parameters and the result are cut, so the body's locals and temporaries start
    // at paramCount + 1. A negative count counts as zero.
    r.localTypes.resize(static_cast<size_t>(std::max(r.paramCount, 0)) + 1);
    m_localNames.clear();
    uint32_t slot = 0;
    // Each name ends with a space, so splitting at spaces finds every name and numbers them 0, 1,
    // ... in order. An empty string gives none.
    for (size_t at = 0, end; (end = parameterNames.find(' ', at)) != std::string_view::npos; at = end + 1)
        m_localNames[std::string(parameterNames.substr(at, end - at))] = {Scope::Local, slot++};
    // Inside a function its own name is the result slot, so assigning to it sets the result.
    if (r.hasResult && r.resultSlot < r.localTypes.size())
        m_localNames[r.name] = {Scope::Local, r.resultSlot};
    // The body is emitted into storage kept from routine to routine and then copied at its final
    // size: growing each routine's own code would leave a trail of freed blocks behind.
    r.code = std::move(m_codeStorage);
    r.code.clear();
    for (;;) {
        if (acceptWord("var"))
            parseVarSection(true);
        else if (acceptWord("const"))
            parseConstSection();
        else
            break;
    }
    expectWord("begin");
    compileStatementList("end");
    expectWord("end");
    expectSymbol(";");
    emit(Opcode::Return);
    Routine& done = m_program.routines[routineIndex];
    m_codeStorage = std::move(done.code);
    done.code.assign(m_codeStorage.begin(), m_codeStorage.end());
    done.localTypes.shrink_to_fit();
    done.defined = true;
    m_routine.reset();
    m_localNames.clear();
}

void Compiler::resolveCalls() {
    for (auto& r : m_program.routines) {
        for (auto& ins : r.code) {
            if (ins.opcode != Opcode::CallNative)
                continue;
            const auto nameIndex = static_cast<size_t>(ins.operand);
            if (nameIndex >= m_program.nativeNames.size())
                continue;
            auto it = m_program.routineIndex.find(m_program.nativeNames[nameIndex]);
            // Names that match no routine, or that match only a script handler, stay native calls.
            if (it != m_program.routineIndex.end() && !m_program.routines[it->second].isScript) {
                ins.opcode = Opcode::Call;
                ins.operand = static_cast<int32_t>(it->second);
            }
        }
    }
}

} // namespace Game::Script
