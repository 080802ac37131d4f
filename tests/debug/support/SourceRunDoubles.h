// The program's lines, the editor and the call stack as the source-level Kyv run control sees
// them: a small table of code addresses, and views that record each call as one line
// ("ShowExecutionLine main.c 11") and follow the switches between source and listing.
#pragma once
#include "debug/session/KyvSourceRunIf.h"

#include <map>
#include <string>
#include <vector>

namespace qor::test {

class TableProgramLines : public KyvProgramLinesIf {
public:
    struct Line {
        uint32_t address;
        int32_t listingLine;
        std::string file;   // empty: the address has only a listing line
        int32_t sourceLine; // 1-based
    };
    std::vector<Line> lines;
    std::map<std::string, uint32_t> symbols;
    std::map<uint32_t, std::string> codeSymbols;
    // A half-open range; with both at 0 no address counts as a constant.
    uint32_t constantsStart = 0, constantsEnd = 0;

    KyvLineEntry EntryAt(uint32_t address) override {
        for (const Line& l : lines)
            if (l.address == address)
                return {l.listingLine, l.file.empty() ? 0 : l.sourceLine, l.file};
        return {};
    }
    std::string SourceOfListingLine(int32_t listingLine, int32_t& line) override {
        for (const Line& l : lines)
            if (l.listingLine == listingLine && !l.file.empty()) {
                // Turns the table's 1-based line into a 0-based one; without a match the caller's
                // value is left alone.
                line = l.sourceLine - 1;
                return l.file;
            }
        return {};
    }
    std::string SourceNearListingLine(int32_t listingLine, int32_t& line) override {
        for (int32_t distance = 0; distance < 100; ++distance)
            for (int32_t at : {listingLine + distance, listingLine - distance})
                if (at > 0)
                    if (std::string file = SourceOfListingLine(at, line); !file.empty())
                        return file;
        return {};
    }
    int32_t NextCodeLine(const std::string& file, int32_t line, uint32_t& address) override {
        int32_t best = -1;
        for (const Line& l : lines)
            if (l.file == file && l.sourceLine - 1 > line && (best < 0 || l.sourceLine - 1 < best)) {
                best = l.sourceLine - 1;
                address = l.address;
            }
        return best;
    }
    std::optional<uint32_t> FirstAddressOfLine(const std::string& file, int32_t line, bool listing) override {
        for (const Line& l : lines)
            if (listing ? l.listingLine == line : (l.file == file && l.sourceLine - 1 == line))
                return l.address;
        return std::nullopt;
    }
    std::optional<uint32_t> SymbolAddress(const std::string& name) override {
        const auto found = symbols.find(name);
        return found == symbols.end() ? std::nullopt : std::optional<uint32_t>(found->second);
    }
    std::string CodeSymbolAt(uint32_t address) override {
        const auto found = codeSymbols.find(address);
        return found == codeSymbols.end() ? std::string() : found->second;
    }
    bool IsConstantAddress(uint32_t address) override { return address >= constantsStart && address < constantsEnd; }
};

class RecordingStepViews : public KyvSourceViewsIf {
public:
    bool listing = false;
    bool shift = false;
    bool openFails = false;
    std::vector<std::string> calls;

    bool ActiveViewIsListing() const override { return listing; }
    bool ActiveViewIsSource() const override { return !listing; }
    void SwitchToListing(int32_t listingLine) override {
        listing = true;
        calls.push_back("SwitchToListing " + std::to_string(listingLine));
    }
    void SwitchToSource() override {
        listing = false;
        calls.push_back("SwitchToSource");
    }
    bool ShowExecutionLine(const std::string& file, int32_t line) override {
        // Recorded before the answer, so an attempt that openFails turns down is still in the
        // list.
        calls.push_back("ShowExecutionLine " + file + " " + std::to_string(line));
        return !openFails;
    }
    void ShowListingLine(int32_t listingLine) override {
        calls.push_back("ShowListingLine " + std::to_string(listingLine));
    }
    void RefreshDebugViews(bool) override {}
    void AfterStep() override {}
    void HideHoverTip() override {}
    void RefreshWyxCores() override {}
    void RefreshDebugBar() override {}
    void ShowStatus(const std::string&) override {}
    bool ShiftHeld() const override { return shift; }

    // An empty string means that no call was recorded yet.
    std::string Last() const { return calls.empty() ? std::string() : calls.back(); }
};

// A call stack with fixed frames; counts the restores and checks run control asks for.
class FixedCallStack : public KyvCallStackIf {
public:
    std::vector<uint32_t> frames;
    int restores = 0;
    int checks = 0;

    void RestoreTopFrame() override { ++restores; }
    void CheckStacks() override { ++checks; }
    size_t FrameCount() override { return frames.size(); }
    // Equal to FrameCount() because the frames are fixed and nothing has to be unwound first.
    size_t KnownFrameCount() const override { return frames.size(); }
    std::optional<uint32_t> FrameAddress(size_t frame) override {
        // An index equal to the number of frames is already outside and gives no address.
        return frame < frames.size() ? std::optional<uint32_t>(frames[frame]) : std::nullopt;
    }
};

} // namespace qor::test
