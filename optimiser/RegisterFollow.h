// The register following pass (RegisterFollow.cpp).
#pragma once

namespace qor {

struct Function;
class PassContext;
class RegisterValueTable;

// Lines first..last of the region walked from its entry table: redundant loads emptied, loads of
// values another register holds turned into moves, the rest simplified on the values the table
// (values, which the context's FollowLine keeps) knows. True when a line changed.
bool FollowRegisters(int region, int first, int last, Function& function, RegisterValueTable& values,
                     PassContext& context);

} // namespace qor
