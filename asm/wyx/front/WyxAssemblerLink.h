// What the Wyx passes, the encoder and the macro dialect need of the assembler that drives them:
// its symbols and evaluation (WyxSymbolHost), its reports (WyxDiagnosticSink) and the state the
// front end shares with them. The front end itself takes only the interface each part uses. The
// assembler implements it; tests implement it with a small fake. Nothing here prints: a feature
// that finds a problem either leaves its text in the pending message (the caller decides whether
// it is reported) or hands it to the sink. Each request names the statement it is made for,
// whose location a report (of the request or of an EQU text evaluated on the way) names.
#pragma once
#include "asm/wyx/front/WyxAssemblerState.h"
#include "asm/wyx/front/WyxDiagnosticSink.h"
#include "asm/wyx/front/WyxSymbolHost.h"

namespace qor {

class WyxAssemblerLink : public WyxSymbolHost, public WyxDiagnosticSink {
public:
    WyxAssemblerState state;

protected:
    WyxAssemblerLink() = default;
    WyxAssemblerLink(const WyxAssemblerLink&) = default;
    WyxAssemblerLink& operator=(const WyxAssemblerLink&) = default;
};

} // namespace qor
