// The peephole engine (PeepholeEngine.cpp): the rules of the tables in PeepholeRules.h matched and
// replaced in a function's lines, and the sweeps of the tables that the load and write phases run.
#pragma once
#include "optimiser/PeepholeState.h"

namespace qor {

struct CompiledRule;
struct Function;
class PassContext;
class RegisterFacts;
class RuleTable;

// One match of the rule at position, replaced when it matches; position then names the last line
// written or emptied. Every call counts as an attempt.
bool ApplyRule(Function& function, PassContext& context, PeepholeState& state, int& position, const CompiledRule& rule);
// The table's rules in order at position: after a match of the first rule the others are still
// tried; a match of any later rule ends the attempt.
bool ApplyRuleTable(Function& function, PassContext& context, PeepholeState& state, int& position,
                    const RuleTable& table);
// The table applied at every line of the function, top to bottom.
void SweepRuleTable(Function& function, PassContext& context, PeepholeState& state, const RuleTable& table);

// The load phase's jump tables (T0 and T1), the Cxxx compare table with the
// locking of register pairs, the general peephole (T4, T3, T5) and the write phase's tables.
void ApplyLoadTables(Function& function, PassContext& context, PeepholeState& state);
void ApplyCxxxTable(Function& function, RegisterFacts& facts, PassContext& context, PeepholeState& state);
void PatternMatch(Function& function, PassContext& context, PeepholeState& state);
void ApplyLateTables(Function& function, RegisterFacts& facts, PassContext& context, PeepholeState& state, int stage);

} // namespace qor
