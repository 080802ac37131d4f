// The macro-variable scope of one preprocessor call. The main source and every macro
// expansion open a scope of their own; an included file or a conditional block runs in the
// scope of its caller and shares its variables and its return flag. A scope lives on the
// stack of the preprocessor call that made it, so the chain of parents is never longer than
// the preprocessor's nesting limit.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class PreprocessScope {
public:
    // newScope: fresh variables and return flag; otherwise those of the nearest scope of
    // the given chain that owns variables. The parent is always that nearest owning scope.
    PreprocessScope(PreprocessScope* parent, bool newScope);
    PreprocessScope(const PreprocessScope&) = delete;
    PreprocessScope& operator=(const PreprocessScope&) = delete;

    PreprocessScope* Parent() const { return parent_; }
    bool OwnsVariables() const { return owner_ == this; }
    // The scope whose variables and return flag this one uses.
    PreprocessScope& Owner() const { return *owner_; }
    // The main source's scope, the end of the parent chain.
    PreprocessScope& Outermost();
    // The macro language's reading of "inside a macro expansion": a scope below the main one
    // that either opened its own variables or sits below another macro's scope.
    bool InsideMacroExpansion() const;

    int& ReturnFlag() { return owner_->returnFlag_; }
    // The value of the variable with exactly this name in the owner's lists, or null.
    const std::string* Find(std::string_view name) const;
    // Replaces the value of the owner's variable of that name, or appends the variable.
    void Set(std::string_view name, std::string_view value);
    // Appends without looking for an existing entry (the arguments of a new expansion).
    void Append(std::string_view name, std::string_view value);
    const std::vector<std::string>& Names() const { return owner_->names_; }
    const std::vector<std::string>& Values() const { return owner_->values_; }

private:
    PreprocessScope* parent_;
    PreprocessScope* owner_;
    std::vector<std::string> names_;
    std::vector<std::string> values_;
    int returnFlag_ = 0;
};

} // namespace qor
