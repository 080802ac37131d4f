// Macro-variable scopes: ownership of the variable lists and the walk to the main scope.
#include "asm/MacroScope.h"

namespace qor {

// Resolves each scope to the one whose lists it uses: variable access goes through owner_, which
// is the scope itself or the nearest owner above it. parent_ also points at an owner, so a walk up
// the chain skips scopes that share variables. names_ and values_ run in parallel, matched by
// index.
PreprocessScope::PreprocessScope(PreprocessScope* parent, bool newScope)
    : parent_(parent ? &parent->Owner() : nullptr), owner_(newScope || !parent ? this : &parent->Owner())
{
}

PreprocessScope& PreprocessScope::Outermost()
{
    PreprocessScope* scope = &Owner();
    while (scope->parent_) scope = scope->parent_;
    return *scope;
}

bool PreprocessScope::InsideMacroExpansion() const
{
    if (!parent_) return false;
    // A file included by the main source has a parent_ without a parent, giving false; included by
    // a macro, it gives true.
    return OwnsVariables() || parent_->parent_ != nullptr;
}

const std::string* PreprocessScope::Find(std::string_view name) const
{
    const std::vector<std::string>& names = owner_->names_;
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return &owner_->values_[i];
    return nullptr;
}

void PreprocessScope::Set(std::string_view name, std::string_view value)
{
    std::vector<std::string>& names = owner_->names_;
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) {
            owner_->values_[i].assign(value);
            return;
        }
    }
    Append(name, value);
}

void PreprocessScope::Append(std::string_view name, std::string_view value)
{
    owner_->names_.emplace_back(name);
    owner_->values_.emplace_back(value);
}

} // namespace qor
