// The if/switch code move pass (CodeMove.cpp, CodeMoveIf.cpp, CodeMoveLoads.cpp).
#pragma once

namespace qor {

struct Function;
class PassContext;
class RegisterFacts;
class RegisterValueTable;

// Register loads that the successors of a switch or (with the option `scope` 1) an if begin with
// are copied in front of the branch, where the register's old value is no longer needed. values
// is the table the context's FollowLine keeps. True when a line was inserted.
bool MoveIfSwitchCode(Function& function, RegisterFacts& facts, RegisterValueTable& values, PassContext& context);

} // namespace qor
