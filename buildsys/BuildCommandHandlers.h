// The main frame's build commands around the build driver: Start Target with its question
// whether to build first, Rebuild All, the deletion of the objects of one source kind after
// changed settings, and the progress line of the build log.
#pragma once
#include "buildsys/BuildDriver.h"
#include "buildsys/UpToDateCheck.h"

#include <functional>
#include <string>

namespace qor {

class BuildHost;

// The debug session the Start Target command starts and stops; the program wires the
// debugger's. Start answers false when no session could be started.
class DebugSessionIf {
public:
    virtual ~DebugSessionIf() = default;
    virtual bool StartSession() = 0;
    virtual void StopSession() = 0;
};

class BuildCommandHandlers {
public:
    // `session` may be null: the program has no debugger, and Start Target says so.
    BuildCommandHandlers(BuildHost& host, BuildDriver& driver, UpToDateCheck& upToDate, DebugSessionIf* session);

    // Starts the session when none runs, stops it when one does. Unless `force`, a project that
    // is not up to date is first offered a build, with the reasons; No changes nothing, and a
    // build that leaves the image stale starts no session. While a session runs the project's
    // open sources are read-only.
    void StartTarget(bool force);
    // The debugger's session, once the program has made it.
    void SetSession(DebugSessionIf* session) { session_ = session; }
    // Ends a running session first, then builds every source.
    bool RebuildAll();
    // Delete the objects of every C source (or assembler source) of the project, excluded ones
    // included; a missing object is no error.
    void DeleteCObjects();
    void DeleteAsmObjects();
    // Called after the session flag changed (toolbar, panes).
    std::function<void(bool running)> sessionChanged;

private:
    void DeleteObjects(int kind);
    void SetSourcesReadOnly(bool readOnly);

    BuildHost& host_;
    BuildDriver& driver_;
    UpToDateCheck& upToDate_;
    DebugSessionIf* session_;
};

// The question before a session: "<project> is not up to date.\nBuild?" and, when there are
// reasons, "\n\nReason for build:\n" with every reason on a line of its own.
std::string BuildQuestionText(const std::string& projectName, const std::vector<std::string>& reasons);

// Extends the last log line when `replace` is set and that line (without the time of a
// progress line, which it keeps) begins the text: a "Compiling " line followed by what is built
// of it. Otherwise appends the text as a new line.
void UpdateBuildLine(BuildLog& log, const std::string& text, bool replace);

} // namespace qor
