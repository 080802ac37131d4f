// The macro variables of one preprocessor call, shared by both assemblers' preprocessors and
// the macro language that runs inside them.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qor {

// The result of a preprocessor call that no $RETURN set.
inline constexpr std::string_view PreprocessNil = "%nil%";

// The macro variables one preprocessor call sees. A call that opens a scope (the main source,
// a macro expansion) owns its lists and return flag; any other call (an include, a
// conditional block) works on those of the nearest owning scope.
class PreprocessScope {
public:
    // newScope: this call owns variables; caller: the scope of the calling Preprocess, or null.
    PreprocessScope(PreprocessScope* caller, bool newScope)
        : parent(caller ? caller->owner_ : nullptr), ownsVariables(newScope || !caller),
          owner_(ownsVariables ? this : caller->owner_) {}
    PreprocessScope(const PreprocessScope&) = delete;
    PreprocessScope& operator=(const PreprocessScope&) = delete;

    // The nearest scope up the caller's chain that owns variables (null for the main source).
    PreprocessScope* const parent;
    const bool ownsVariables;

    std::vector<std::string>& Names() { return owner_->names_; }
    std::vector<std::string>& Values() { return owner_->values_; }
    const std::vector<std::string>& Names() const { return owner_->names_; }
    const std::vector<std::string>& Values() const { return owner_->values_; }
    // %0 to %9 of a macro expansion, bound before any other variable of its scope: they are
    // found by their digit, ahead of the names.
    static constexpr int ArgumentCount = 10;
    std::string* Arguments() {
        owner_->argumentsBound_ = true;
        return owner_->arguments_;
    }
    std::string* Argument(std::string_view name) {
        if (!owner_->argumentsBound_ || name.size() != 2 || name[0] != '%' || name[1] < '0' || name[1] > '9')
            return nullptr;
        return &owner_->arguments_[name[1] - '0'];
    }
    int& ReturnFlag() { return owner_->returnFlag_; }
    // The scope that holds the lists this call works on.
    PreprocessScope& Owner() { return *owner_; }
    // The main source's scope (ISGLOBAL).
    PreprocessScope& Root() {
        PreprocessScope* scope = owner_;
        while (scope->parent)
            scope = scope->parent;
        return *scope;
    }
    // A macro expansion, or a call nested in one.
    bool InsideMacroExpansion() const { return parent && (parent->parent || ownsVariables); }

private:
    PreprocessScope* const owner_;
    std::vector<std::string> names_;
    std::vector<std::string> values_;
    std::string arguments_[ArgumentCount];
    bool argumentsBound_ = false;
    int returnFlag_ = 0;
};

} // namespace qor
