// The main frame's command map beyond its windows' own commands: the debug, programming, tools,
// list navigation, style, trace, find-next and document-navigator commands with their enable
// and check rules, and the frame's two posted messages (start the target after a build, focus
// the active editor). Everything is carried out through the service interfaces of the
// neighbouring subsystems and a few frame queries, so the whole map runs headless.
//
// A service or frame action that is not given leaves its commands without a handler: the router
// then shows them disabled and refuses them, as for any command nobody handles.
#pragma once
#include "platform/CommandRouter.h"
#include "shell/documents/LastSearch.h"

#include <functional>
#include <string>
#include <vector>

namespace qor {

class BuildServiceIf;
class DebuggerServiceIf;
class DebugViewsServiceIf;
class DeviceProgrammingServiceIf;
class DocumentationToolsServiceIf;
class IEditorControl;
class PromptIf;
struct ProfileSettings;

namespace FrameCommandId {
inline constexpr CommandId StartTarget = 32774;
inline constexpr CommandId StepInto = 32786, StepOver = 32787, Go = 32788, KyvReset = 32789;
inline constexpr CommandId WyxRemoveAllBreakpoints = 32794;
inline constexpr CommandId AudioLogStart = 32805, AudioLogStop = 32806;
inline constexpr CommandId DeviceProgram = 32810, ExportDeviceList = 32906;
inline constexpr CommandId ToggleBreakpoint = 32812, KyvRemoveAllBreakpoints = 32817;
inline constexpr CommandId RebuildAll = 32826;
inline constexpr CommandId FindInFiles = 32834;
inline constexpr CommandId ShowNextStatement = 32839, StepOut = 32841, RunToCursor = 32843;
inline constexpr CommandId CloseAssemblerProject = 32852, BuildReport = 32854;
inline constexpr CommandId NextListEntry = 32874, PreviousListEntry = 32875;
inline constexpr CommandId ComPort = 32876, LinkTest = 32889;
inline constexpr CommandId FloatHelper = 32892, TableHelper = 32894, ImageImporter = 32923;
inline constexpr CommandId TrapConfiguration = 32895, VerifyFirmware = 32896;
inline constexpr CommandId AutoDetectBoard = 191;
inline constexpr CommandId FindNext = 7017, FindPrevious = 7018;
inline constexpr CommandId NextDocument = 32872, PreviousDocument = 32873;
} // namespace FrameCommandId

// The chip id of the parts with traps and a pausable Kyv core.
inline constexpr uint32_t TrapChipId = 0xCFFF;

struct FrameCommandParts {
    FrameCommandParts(BuildServiceIf& buildService, ProfileSettings& profile, PromptIf& userPrompt)
        : build(buildService), settings(profile), prompt(userPrompt) {}

    BuildServiceIf& build;
    ProfileSettings& settings;
    PromptIf& prompt;
    // The engines of other subsystems; null while the program has none.
    DebuggerServiceIf* debugger = nullptr;
    DebugViewsServiceIf* debugViews = nullptr;
    DeviceProgrammingServiceIf* programmer = nullptr;
    DocumentationToolsServiceIf* tools = nullptr;

    // The frame's state.
    std::function<bool()> projectOpen;
    std::function<bool()> libraryMode;
    std::function<bool()> assemblerProjectLoaded;
    // The frame's assembler listing (the program to debug without a project); empty for none.
    std::function<std::string()> assemblerListing;
    // A stand-alone assembler program was assembled, so its memory use is known.
    std::function<bool()> assemblerMemoryUseKnown;
    std::function<std::string()> projectFolder;
    // The active source view's editor and document path; null and empty without one.
    std::function<IEditorControl*()> activeEditor;
    std::function<std::string()> activeDocumentPath;
    // The active source is one of the Wyx programs.
    std::function<bool()> activeSourceIsWyx;
    // Whether the Ctrl key is down.
    std::function<bool()> ctrlHeld;

    // Frame actions; each left empty leaves its commands unhandled.
    std::function<void()> closeAssemblerProject;
    std::function<void()> showNextStatement;
    // Outside a session: the breakpoint of the active view's caret line goes on or off (kept
    // for the next session, marked in the margin).
    std::function<void()> toggleBreakpointAtCaret;
    std::function<void()> outputPaneFindInFiles;
    // Pastes the clipboard into the active source view (a tool left its result there).
    std::function<void()> pasteIntoActiveView;
    std::function<std::vector<std::string>()> styleFiles;
    std::function<void(const std::string& name)> setEditStyle;
    std::function<void()> editStyles;
    std::function<void()> apiHighlightChanged;
    std::function<void(CommandId id)> openDocumentation;
    std::function<void(CommandId id)> startTool;
    // Runs the document navigator; `fromLast` for Ctrl+Shift+Tab.
    std::function<void(bool fromLast)> runNavigator;
};

class FrameCommands {
public:
    explicit FrameCommands(FrameCommandParts parts) : parts_(std::move(parts)) {}

    // Adds the handlers and rules; the map's first entry for an id wins, so commands the frame
    // handles itself are added before.
    void AddTo(CommandTable& table);
    // The debugger's commands, for a debugger that comes after the map was added.
    void AttachDebugger(DebuggerServiceIf& debugger, CommandTable& table);

    LastSearch& Search() { return search_; }
    // The debugger views the commands run on; null while the program has none.
    DebugViewsServiceIf* DebugViews() const { return parts_.debugViews; }
    // The COM port dialog's "legacy link speed" choice, kept for the run.
    bool LegacyLinkSpeed() const { return legacyLinkSpeed_; }

    // Message 0x500: start (or stop) the target, as the source view asks after its build.
    void OnStartTargetMessage(int flag);
    // Message 0x504: the keyboard focus to the active source view's editor; false without one.
    bool OnFocusEditorMessage();

    // Table Helper's table type for a document path (empty: no active view).
    static int TableTypeFor(const std::string& documentPath);

private:
    bool Ask(const std::function<bool()>& query) const { return query && query(); }
    bool SessionActive() const;
    // F9 and the bar's toggle: the bar's run control in a session, the caret's line outside.
    void AddBreakpointToggle(CommandTable& t, CommandId commandId);
    void AddDebugCommands(CommandTable& t);
    void AddDebuggerCommands(CommandTable& t);
    void AddToolCommands(CommandTable& t);
    void AddStyleAndMenuCommands(CommandTable& t);
    void AddSearchCommands(CommandTable& t);
    // Routes `id` to the debug bar's `barId`, enabled by the bar's rule for `ruleId`.
    void RouteToDebugBar(CommandTable& t, CommandId id, CommandId barId, CommandId ruleId);

    FrameCommandParts parts_;
    LastSearch search_;
    bool legacyLinkSpeed_ = false;
};

} // namespace qor
