/*
 * Carries out the build commands that need more than a call to the driver, and keeps the log's
 * progress line current. StartTarget is the centre: it may ask and build first, then flips the
 * shared sessionRunning flag, starts or stops the session, and passes the result on to the open
 * documents and the sessionChanged callback. RebuildAll goes through it to end a session before
 * building. The object deletion and UpdateBuildLine stand apart from the session and touch only
 * files and the log.
 */
#include "buildsys/BuildCommandHandlers.h"

#include "buildsys/BuildHost.h"
#include "common/Paths.h"

#include <filesystem>
#include <system_error>

namespace qor {

BuildCommandHandlers::BuildCommandHandlers(BuildHost& host, BuildDriver& driver, UpToDateCheck& upToDate,
                                           DebugSessionIf* session)
    : host_(host), driver_(driver), upToDate_(upToDate), session_(session) {}

std::string BuildQuestionText(const std::string& projectName, const std::vector<std::string>& reasons) {
    std::string text = projectName + " is not up to date.\nBuild?";
    if (!reasons.empty()) {
        text += "\n\nReason for build:\n";
        for (const std::string& reason : reasons)
            text += reason + "\n";
    }
    return text;
}

void BuildCommandHandlers::StartTarget(bool force) {
    BuildFlags& flags = host_.flags;
    // Stopping a running session skips the question, as does force, so the up-to-date check only
    // runs before a start.
    if (!flags.sessionRunning && !force) {
        std::vector<std::string> reasons;
        // Only looking: a No must leave every file as it was.
        if (upToDate_.BuildNeeded(&reasons, StaleOutputs::Keep)) {
            const std::string question = BuildQuestionText(host_.Configuration().ProjectName(), reasons);
            if (host_.Prompt().MessageBox(question, "Qorlan", PromptButtons::YesNo, PromptIcon::Question) != PromptYes)
                return;
            // A build that reports success but leaves imageUpToDate false still ends the command
            // here. The session flag has not flipped yet, so sources and listeners see no change.
            if (!driver_.BuildProject(false, false) || !flags.imageUpToDate)
                return;
        }
    }
    // The flag flips before the session is called and falls back to false when there is no session
    // object or StartSession fails. The steps after the branches run in each case, so a failed
    // start also leaves the project's sources writable and reports false to the listener.
    flags.sessionRunning = !flags.sessionRunning;
    if (!flags.sessionRunning) {
        if (session_)
            session_->StopSession();
    } else if (!session_) {
        host_.Prompt().MessageBox("This program has no debugger to start a session with", "Qorlan", PromptButtons::Ok,
                                  PromptIcon::Warning);
        flags.sessionRunning = false;
    } else if (!session_->StartSession()) {
        flags.sessionRunning = false;
    }
    SetSourcesReadOnly(flags.sessionRunning);
    if (sessionChanged)
        sessionChanged(flags.sessionRunning);
}

bool BuildCommandHandlers::RebuildAll() {
    // With a session running StartTarget takes its stop path, so passing false raises no question,
    // and the sources are writable again before the driver builds.
    if (host_.flags.sessionRunning)
        StartTarget(false);
    return driver_.BuildProject(true, false);
}

void BuildCommandHandlers::SetSourcesReadOnly(bool readOnly) {
    const ProjectFileList& files = host_.Configuration().Files();
    // Open documents that are not in the project's file list keep whatever state they have.
    for (const OpenDocumentInfo& document : host_.Documents().OpenDocuments())
        if (files.Find(document.path) != files.End())
            host_.Documents().SetReadOnly(document.path, readOnly);
}

void BuildCommandHandlers::DeleteObjects(int kind) {
    const ProjectFileList& files = host_.Configuration().Files();
    const std::string outputFolder = host_.Configuration().OutputFolder();
    for (size_t i = 0; i < files.Size(); ++i) {
        if (files[i].kind != kind)
            continue;
        // The overload with an error code does not throw, so one object that cannot be removed
        // does not keep the loop from the remaining files.
        std::error_code ignored;
        std::filesystem::remove(
            PathToFileSystem(PathWithoutExtension(OutputPathFor(outputFolder, files[i].path)) + ".o"), ignored);
    }
}

void BuildCommandHandlers::DeleteCObjects() {
    DeleteObjects(FileKind::C);
}

void BuildCommandHandlers::DeleteAsmObjects() {
    DeleteObjects(FileKind::KyvSource);
}

namespace {

// The length of the time suffix " (s.ss +s.sss)" that a progress line ends with, or 0.
size_t TimeSuffixLength(std::string_view line) {
    const size_t open = line.rfind(" (");
    if (open == std::string_view::npos || !line.ends_with(")"))
        return 0;
    const std::string_view inside = line.substr(open + 2, line.size() - open - 3);
    // "Compiling a.c (1.23 +0.045)" has "1.23 +0.045" inside the brackets and gives 14, the blank
    // before the bracket included. A line ending in " (2)" has no " +" and gives 0, so its bracket
    // counts as ordinary text.
    const bool timeOnly = inside.find(" +") != std::string_view::npos &&
                          inside.find_first_not_of("0123456789. +") == std::string_view::npos;
    return timeOnly ? line.size() - open : 0;
}

} // namespace

void UpdateBuildLine(BuildLog& log, const std::string& text, bool replace) {
    if (replace && !log.Lines().empty()) {
        // A progress line is compared without its time, and keeps it.
        const std::string& last = log.Lines().back();
        const size_t suffix = TimeSuffixLength(last);
        const std::string_view shown = std::string_view(last).substr(0, last.size() - suffix);
        if (std::string_view(text).starts_with(shown)) {
            // With "Compiling a.c (1.23 +0.045)" as the last line, the text "Compiling a.c, b.c"
            // gives "Compiling a.c, b.c (1.23 +0.045)". The new string is complete before the
            // call, which matters because last refers into the log being changed.
            log.ReplaceLastLine(text + last.substr(last.size() - suffix));
            return;
        }
    }
    log.AppendBuildLine(text);
}

} // namespace qor
