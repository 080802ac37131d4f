#include "buildsys/BuildCommandStates.h"

#include "common/TextHelpers.h"

namespace qor {

BuildCommandState BuildCommandStateFor(int commandId, const BuildCommandContext& c) {
    const bool program = c.libraryMode == 0;
    switch (commandId) {
    case BuildCommandId::StartTarget: {
        // A listing is no program to debug.
        const bool debugDocument = !c.debugDocumentPath.empty() && !HasSuffixNoCase(c.debugDocumentPath, ".lis");
        return {program && (c.projectLoaded || debugDocument), c.sessionRunning};
    }
    case BuildCommandId::BuildAndStart:
        return {c.editorViewActive && !c.sessionRunning && program, false};
    case BuildCommandId::BuildOnly:
    // The source view compiles its own file under the same rule as its Build Only: a build
    // during a session would change what the session debugs.
    case BuildCommandId::CompileCurrent:
        return {c.editorViewActive && !c.sessionRunning, false};
    case BuildCommandId::RebuildAll:
        return {c.projectLoaded && !c.sessionRunning, false};
    default:
        return {};
    }
}

} // namespace qor
