// The debug lines of objects (first token beginning with 'D'), kept per module for the debug
// file. Compound types that a module declares locally are shared: a type equal to one seen
// before is mapped to it, a new one gets a global name, so the debug file lists each once.
#pragma once
#include "linker/LinkContext.h"

#include <string>
#include <string_view>
#include <vector>

namespace qor::kyvbind {

class DebugDirectiveReader {
public:
    explicit DebugDirectiveReader(LinkContext& ctx) : ctx_(ctx) {}

    void Add(Module* module, uint32_t areaIndex, uint32_t line, const std::vector<std::string_view>& tokens,
             const std::string& fileName);

private:
    DebugDirective* Copy(uint32_t areaIndex, uint32_t line, const std::vector<std::string_view>& tokens);
    void FinishCompound(Module* module, uint32_t line, const std::string& fileName);
    void Append(Module* module, DebugDirective* directive);

    LinkContext& ctx_;
    std::vector<DebugDirective*> pending_; // a local compound type from "dbstruct" on
};

} // namespace qor::kyvbind
