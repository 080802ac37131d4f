// The arena of one evaluation place: every node and identifier text of a parse comes from its
// blocks, and Reset drops them all at once before the next parse. It also keeps what the parse
// found: the root node and the display format the expression asked for ("x#4x").
#pragma once
#include "common/NamePool.h"
#include "debug/expr/DbgExpression.h"

#include <new>
#include <string_view>
#include <type_traits>
#include <utility>

namespace qor {

class DbgNodePool {
public:
    DbgNodePool() = default;
    DbgNodePool(const DbgNodePool&) = delete;
    DbgNodePool& operator=(const DbgNodePool&) = delete;

    // Frees every node and text; no format.
    void Reset();

    template <typename Node, typename... Args>
    Node* Make(Args&&... args) {
        static_assert(std::is_trivially_destructible_v<Node>, "pool nodes are never destroyed");
        void* memory = pool_.Alloc(sizeof(Node));
        if (memory == nullptr)
            throw std::bad_alloc();
        return new (memory) Node(std::forward<Args>(args)...);
    }

    // The text's copy in the pool (case kept).
    const char* Intern(std::string_view text);

    DbgExpression* Root() const { return root_; }
    void SetRoot(DbgExpression* root) { root_ = root; }

    // Kind: 0 none, 1 signed decimal, 2 unsigned decimal, 3 hexadecimal, 4 floating;
    // digits -1 when the format gave none.
    int FormatKind() const { return formatKind_; }
    int FormatDigits() const { return formatDigits_; }
    void SetFormat(int kind, int digits) {
        formatKind_ = kind;
        formatDigits_ = digits;
    }

private:
    NamePool pool_;
    DbgExpression* root_ = nullptr;
    int formatKind_ = 0;
    int formatDigits_ = -1;
};

} // namespace qor
