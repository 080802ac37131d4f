// A bound on the recursion of the Kyv front end: call arguments are lexed recursively and the
// evaluator recurses once per operator and parenthesised group, so a source line could
// otherwise drive the stack as deep as it is long. The guard counts one level while it lives.
#pragma once

namespace qor::kyv {

// Far above any expression written by hand or by the compiler.
inline constexpr int MaxNesting = 500;
inline constexpr const char* NestingMessage = "Expression too complex";

class NestingGuard {
public:
    explicit NestingGuard(int& depth) : depth_(depth) { ++depth_; }
    ~NestingGuard() { --depth_; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
    bool Exceeded() const { return depth_ > MaxNesting; }

private:
    int& depth_;
};

} // namespace qor::kyv
