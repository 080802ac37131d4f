// What the call stack unwinder reads, taken from the debugger: the halted core through the
// target access layer, the function names, definitions and lines from the build pane's debug
// information.
#pragma once
#include "buildsys/CallStack.h"

namespace qor {

class CBuild;
class ITargetAccess;

class TargetCallStackAccess : public CallStackTargetIf {
public:
    explicit TargetCallStackAccess(ITargetAccess& target) : target_(target) {}

    uint32_t CoreRegister(int index) override;
    bool WriteCoreRegister(int index, uint32_t value) override;
    uint32_t IramWord(uint32_t index) override;
    void IramWords(uint32_t start, uint32_t count, uint32_t* words) override;
    bool WriteIramWord(uint32_t index, uint16_t value) override;
    uint32_t XdataWord(uint32_t address) override;
    bool WriteXdataWord(uint32_t address, uint16_t value) override;

private:
    ITargetAccess& target_;
};

class CBuildCallStackSymbols : public CallStackSymbolsIf {
public:
    explicit CBuildCallStackSymbols(CBuild& build) : build_(build) {}

    std::string FunctionNameAt(uint32_t address) override;
    std::string FunctionDefinition(const std::string& name, uint32_t& entry, int32_t& parameterWords) override;
    int32_t LineOfAddress(uint32_t address) override;

private:
    CBuild& build_;
};

} // namespace qor
