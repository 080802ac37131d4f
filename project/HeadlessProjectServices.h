// The services of a project load and save in a program without windows or target link (the
// headless build driver, scripts): folders and files probed on disk, no editors and no panes,
// and the bookmarks, breakpoints, watches and traps of the project kept as read, so that a save
// writes them back unchanged. The board list and the embedded-image check come from the caller,
// which owns the subsystems they live in.
#pragma once
#include "project/ProjectServices.h"

#include <array>
#include <memory>

namespace qor {

// Folders and files by a status call; the current folder never changes.
class DiskFolderProbe : public FolderProbeIf {
public:
    bool IsFolder(const std::string& path) const override;
    bool IsFile(const std::string& path) const override;
};

// A program that reads no board definitions: every [TARGET] is taken as profile text.
class NoBoardList : public BoardListIf {
public:
    void Rebuild() override {}
    std::optional<BoardMatch> FindBoard(const std::string&) const override { return std::nullopt; }
};

class KeptTags : public EditorTagsIf {
public:
    void ClearTags() override { tags_ = {}; }
    void SetTag(int tag, const std::string& path, int32_t line) override;
    std::optional<TagPosition> Tag(int tag) const override;

private:
    std::array<std::optional<TagPosition>, 2> tags_;
};

// Breakpoints as the file holds them; without debug information every Wyx program is kept.
class KeptBreakpoints : public BreakpointsIf {
public:
    void ClearKyv() override { kyv_.clear(); }
    void AddKyv(const KyvBreakpoint& breakpoint) override { kyv_.push_back(breakpoint); }
    void ShowKyvMarkers() override {}
    void RelocateKyv() override {}
    std::vector<KyvBreakpoint> Kyv() const override;
    void ClearWyx() override { wyx_.clear(); }
    bool AddWyx(const WyxBreakpoint& breakpoint) override;
    std::vector<WyxBreakpoint> Wyx() const override { return wyx_; }

private:
    std::vector<KyvBreakpoint> kyv_;
    std::vector<WyxBreakpoint> wyx_;
};

class KeptWatches : public WatchListIf {
public:
    void Clear() override { expressions_.clear(); }
    void Add(const std::string& expression) override { expressions_.push_back(expression); }
    std::vector<std::string> Expressions() const override { return expressions_; }

private:
    std::vector<std::string> expressions_;
};

// No debug information; the trap entries are kept as their texts.
class KeptDebuggerState : public DebuggerStateIf {
public:
    void DiscardDebugInfo() override {}
    void LoadDebugInfo() override {}
    bool SetTrap(int entry, const std::string& text) override;
    std::optional<std::array<std::string, 3>> TrapTexts() const override;
    void ShowTraceTab(bool) override {}

private:
    std::array<std::string, 3> traps_{"0,0,0,0,0", "0,0,0,0,0", "0,0,0,0,0"};
};

class HeadlessProjectServices {
public:
    HeadlessProjectServices(PromptIf& prompt, ImageCheckIf& imageCheck, BoardListIf* boards = nullptr);
    ~HeadlessProjectServices();
    HeadlessProjectServices(const HeadlessProjectServices&) = delete;
    HeadlessProjectServices& operator=(const HeadlessProjectServices&) = delete;

    ProjectServices& Services() { return *services_; }

private:
    class NoWindows;
    DiskFolderProbe files_;
    NoBoardList noBoards_;
    std::unique_ptr<NoWindows> windows_;
    KeptTags tags_;
    KeptBreakpoints breakpoints_;
    KeptWatches watches_;
    KeptDebuggerState debugger_;
    TextHistories histories_;
    std::unique_ptr<ProjectServices> services_;
};

// Whether a trap entry's text has its form: two unsigned decimal and three hexadecimal numbers
// separated by ','.
bool IsTrapText(const std::string& text);

} // namespace qor
