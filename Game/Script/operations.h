#pragma once

#include "Game/Script/program.h"
#include "Game/Script/value.h"

namespace Game::Script {

// The two-operand operations Add to Ge on l and r; throws ScriptError for operands they reject.
Value binaryOperation(Opcode op, const Value& l, const Value& r);
// The same operations on two Integers, computed into l; false for Div, whose result is no Integer.
bool integerOperationInPlace(Opcode op, Value& l, int64_t r);
Value negate(const Value& v);
Value complement(const Value& v);

} // namespace Game::Script
