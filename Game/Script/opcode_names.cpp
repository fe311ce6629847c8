/*
 * Maps an Opcode to its printable name through a table kept in the enum's numeric order, PushConst
 * at 0 to Pop at 27.
 */
#include "Game/Script/program.h"

namespace Game::Script {

const char* opcodeName(Opcode op) {
    static const char* const names[] = {
        "PushConst", "Load", "Store",  "GetField",    "SetField",   "PushRef", "Neg",    "Not", "Add", "Sub",
        "Mul",       "Div",  "IntDiv", "Mod",         "And",        "Or",      "Eq",     "Ne",  "Lt",  "Gt",
        "Le",        "Ge",   "Jump",   "JumpIfFalse", "CallNative", "Call",    "Return", "Pop"};
    auto i = static_cast<size_t>(op);
    // A number past the table's 28 entries gives "?" rather than reading beyond it.
    return i < sizeof(names) / sizeof(names[0]) ? names[i] : "?";
}

} // namespace Game::Script
