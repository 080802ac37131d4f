// The trace engine of the debugger: the program's trace statements, the instrumentation that
// turns their call sites into calls of a trace driver, the FIFO in target RAM the driver fills,
// and the capture that reassembles the records the target sends (while it runs, over the link;
// after a stop, from the FIFO) into queued lines for the trace lists.
//
// One file per job: QorTraceInstrument.cpp (assembler projects), QorTraceCStatements.cpp (C
// projects), QorTraceFifo.cpp (FIFO set-up and poll), QorTraceCapture.cpp (record reassembly),
// QorTraceDrain.cpp (the lists' timer drain).
#pragma once
#include "debug/trace/TraceFormat.h"
#include "debug/trace/TraceLine.h"
#include "debug/trace/TraceLineRing.h"
#include "debug/trace/TraceStatementTable.h"
#include "debug/trace/TraceSymbols.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace qor {

class DebugInfo;
class ITargetAccess;
class ProgramImage;
class ProgramSymbolDirectory;
class PromptIf;
class TracePanesIf;
struct CpuClass;

// What the engine knows about the program being debugged; the session fills it before loading.
struct TraceProgram {
    const CpuClass* cpu = nullptr;
    // The main frame's C-project flag: statement bytes carry 7-bit numbers, limit 128.
    bool cProject = false;
    // The build marked the program as using trace (C projects).
    bool buildUsesTrace = false;
    const ProgramSymbolDirectory* symbols = nullptr; // assembler projects
    const DebugInfo* debugInfo = nullptr;            // C projects
    // The map file text of the last link (the trace run time's symbols).
    std::string mapText;
    // The FIFO address the build placed, when it placed one.
    std::optional<uint32_t> buildFifoAddress;
    // The project folder, against which statement files are made absolute.
    std::string projectFolder;
};

// The check boxes of one pane's Trace tab.
struct TracePaneBoxes {
    bool enableVisible = false;
    bool enableChecked = false;
    bool hold = false;
};

class QorTrace {
public:
    // Placeholder word of an assembler call site; the driver call that replaces it.
    static constexpr uint16_t PlaceholderJump = 0xD0CE;
    static constexpr uint16_t LongCall = 0xD0CF;
    static constexpr uint16_t FarCall = 0xD6C8;
    static constexpr uint16_t FarCallMask = 0xFFF8;
    // How many statement numbers the patch word carries.
    static constexpr int32_t AssemblerStatementLimit = 64;
    static constexpr int32_t CStatementLimit = 128;
    static constexpr int32_t MaxProgramWords = 65536;
    // FIFO header words and the ring behind them.
    static constexpr uint32_t FifoHeaderWords = 4;
    static constexpr uint32_t FifoRingBytes = 512;
    static constexpr uint16_t FifoEnableBuildPane = 0x10;
    static constexpr uint16_t FifoEnableWatchPane = 0x40;
    static constexpr uint16_t FifoRestartBit = 0x20;
    // Queue limits: long-form value and text lines, short-form lines.
    static constexpr size_t LongFormQueueLimit = 50000;
    static constexpr size_t ShortFormQueueLimit = 2048;
    // The longest record: statement byte, length byte and 255 text bytes.
    static constexpr size_t RecordBufferSize = 2 + 255;

    QorTrace(PromptIf& prompt, TracePanesIf& panes);
    QorTrace(const QorTrace&) = delete;
    QorTrace& operator=(const QorTrace&) = delete;

    void SetProgram(TraceProgram program) { program_ = std::move(program); }
    const TraceProgram& Program() const { return program_; }
    // The target of the session; null while there is none.
    void SetTarget(ITargetAccess* target) { target_ = target; }

    // ---- instrumentation ----
    // Assembler projects: copies the driver behind the image and patches every call site.
    bool InstrumentTrace(ProgramImage& image);
    // C projects: numbers the annotated globals and patches their call sites; on false the
    // reason is in ErrorText().
    bool BuildTraceStatements(ProgramImage& image);
    // Some module has a symbol whose name begins with "_2A".
    bool HasTraceStatements() const;
    const std::string& ErrorText() const { return error_; }
    uint32_t FifoAddress() const { return fifoAddress_; }
    uint32_t DriverAddress() const { return driverAddress_; }

    // ---- statements ----
    const TraceStatementTable& Statements() const { return statements_; }
    void SetEntryEnabled(int32_t number, bool enabled) { statements_.SetEntryEnabled(number, enabled); }

    // ---- FIFO ----
    // Tests that the FIFO is RAM, clears it and writes the control word of the pane.
    bool InitFifo(bool buildPane);
    // At every start of the program: empties the record buffer and resets the FIFO.
    void Start();
    void StartBuildTrace();
    // After a stop: reads what is left in the FIFO into the capture and clears its header.
    void PollFifo();

    // ---- capture ----
    // A byte the target sent, with its time in milliseconds (TraceTimeFromFifo from the FIFO).
    void PutByte(uint8_t byte, int64_t time);
    const std::deque<TraceLine>& QueuedLines() const { return queue_; }
    // Records refused because the queue was full.
    uint64_t RefusedRecords() const { return refused_; }

    // ---- panes ----
    TracePaneBoxes& BuildPaneBoxes() { return buildPane_; }
    TracePaneBoxes& WatchPaneBoxes() { return watchPane_; }
    void OnHoldCheckBuildPane(bool hold) { buildPane_.hold = hold; }
    void OnHoldCheckWatchPane(bool hold) { watchPane_.hold = hold; }
    // The output pane's enable box: bit 6 of FIFO word 0, its tab, and a FIFO reset.
    void OnEnableCheck(bool checked);
    // The build pane's enable box: bit 4 of FIFO word 0, and a FIFO reset when the build uses trace.
    void OnBuildPaneEnableCheck(bool checked);
    bool IsEnableChecked() const { return watchPane_.enableVisible && watchPane_.enableChecked; }
    bool IsBuildPaneEnableChecked() const { return buildPane_.enableChecked && program_.buildUsesTrace; }

    // ---- lists ----
    // Drains the queue into the list (at most 501 new rows); true when rows were added.
    bool OnTimer(TraceListModel& list);
    // Deletes all rows of the list and all queued lines.
    void ClearList(TraceListModel& list);
    TraceLineRing& Ring() { return ring_; }
    const TraceLineRing& Ring() const { return ring_; }
    // The cell text of a row: columns 0 to 5, empty for others.
    std::string GetDispInfo(const TraceListModel& list, int row, int column) const;
    // The absolute source file and 0-based line of a row; false for a row without statement.
    bool RowSource(const TraceListModel& list, int row, std::string& path, int32_t& line) const;
    // How values are formatted: the build pane's hexadecimal box, the data page, the image.
    TraceFormatContext& FormatContext() { return format_; }

private:
    void Message(const std::string& text);
    bool TargetReady() const;
    // The call opcode of the chip and the mask it is compared under.
    uint16_t CallOpcode() const;
    uint16_t CallMask() const;
    // The control word's bit as the box says; false when the target did not take it.
    void WriteControlBit(uint16_t bit, bool on);
    void ResetFifo(bool clearRestartBit);
    void Queue(TraceLine line, bool shortForm);
    void ClearCapture();
    bool PatchAssemblerSite(ProgramImage& image, uint32_t address, uint16_t target);
    std::string StatementList(int32_t from) const;

    PromptIf& prompt_;
    TracePanesIf& panes_;
    TraceProgram program_;
    ITargetAccess* target_ = nullptr;
    TraceStatementTable statements_;
    std::string error_;
    uint32_t fifoAddress_ = 0xFFFF;
    uint32_t driverAddress_ = 0;
    bool driverLoaded_ = false;

    std::vector<uint8_t> record_;
    int64_t recordTime_ = TraceTimeFromFifo;
    std::deque<TraceLine> queue_;
    uint64_t refused_ = 0;
    uint64_t refusedShown_ = 0;

    TracePaneBoxes buildPane_;
    TracePaneBoxes watchPane_;
    TraceLineRing ring_;
    TraceFormatContext format_;
};

} // namespace qor
