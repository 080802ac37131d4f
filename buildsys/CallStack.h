// The call stack of the halted Kyv core, reconstructed without frame descriptors: the IRAM stack
// (SP, assembler code and the wrappers between C and assembler) and the XDATA stack of C
// functions (BP with XSPH) are searched for return addresses whose two preceding program words
// form a call to the current function. Also the switch of the debugger's context to a selected
// frame and back, and the stack checks made after each halt. The target and the debug
// information come through small interfaces, so the unwinder runs on fakes in tests.
#pragma once
#include "buildsys/CallStackFrame.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qor {

class MapFileReader;
class ProgramImage;

// Core registers the call stack reads and writes.
namespace core_reg {
inline constexpr int Xspl = 16;
inline constexpr int Xsph = 17;
inline constexpr int Bp = 18;
inline constexpr int Ip = 19;
inline constexpr int Sp = 20;
} // namespace core_reg

// The halted target: reads answer UnknownValue when they fail.
class CallStackTargetIf {
public:
    virtual ~CallStackTargetIf() = default;
    virtual uint32_t CoreRegister(int index) = 0;
    virtual bool WriteCoreRegister(int index, uint32_t value) = 0;
    virtual uint32_t IramWord(uint32_t index) = 0;
    // `count` words from `start` on, each as IramWord answers it; a target that can read a run of
    // words faster than one by one says so here.
    virtual void IramWords(uint32_t start, uint32_t count, uint32_t* words) {
        for (uint32_t i = 0; i < count; ++i)
            words[i] = IramWord(start + i);
    }
    virtual bool WriteIramWord(uint32_t index, uint16_t value) = 0;
    virtual uint32_t XdataWord(uint32_t address) = 0;
    virtual bool WriteXdataWord(uint32_t address, uint16_t value) = 0;
};

// What the debug information tells about code addresses.
class CallStackSymbolsIf {
public:
    virtual ~CallStackSymbolsIf() = default;
    // The function whose address range (inclusive) holds the address; empty when none.
    virtual std::string FunctionNameAt(uint32_t address) = 0;
    // The function's source file (empty when unknown), its entry address and the words its
    // stacked parameters take.
    virtual std::string FunctionDefinition(const std::string& name, uint32_t& entry, int32_t& parameterWords) = 0;
    // The 1-based source line of a code address; -1 when none.
    virtual int32_t LineOfAddress(uint32_t address) = 0;
};

struct CallStackSetup {
    bool cxxx = false;             // the chip family is Cxxx
    bool assemblerProject = false; // no C support
    uint32_t iramLimit = 0;        // the chip class's internal-RAM size in words
    uint32_t xdataTop = 0;         // the project's XDATA stack: its top and size
    uint32_t xdataSize = 0;
};

class CallStackUnwinder {
public:
    // The walk ends after this many frames.
    static constexpr size_t MaxFrames = 256;
    // The internal RAM is read in aligned blocks of this many words, each once per walk.
    static constexpr uint32_t IramBlockWords = 64;

    CallStackUnwinder(CallStackTargetIf& target, CallStackSymbolsIf& symbols, const MapFileReader& map,
                      const ProgramImage& program, const CallStackSetup& setup);

    // The frames from the current instruction outwards. Empty when the core's registers cannot
    // be read. A walk that stops without reaching its end (a frame that does not move its
    // stack pointer on, or MaxFrames) ends with an error frame that says so.
    CallStackFrameList Unwind();

    struct XdataReturn {
        uint32_t callSite = 0;
        uint32_t callerFramePointer = 0;
    };
    struct IramReturn {
        uint32_t callSite = 0;
        uint32_t nextIndex = 0;
        bool direct = false;
    };
    std::optional<XdataReturn> FindXdataReturn(uint32_t target, uint32_t framePointer, bool strict);
    // standingAt: the instruction the frame stands on, when the search is for that frame's caller.
    std::optional<IramReturn> FindIramReturn(uint32_t target, uint32_t start, bool strict,
                                             std::optional<uint32_t> standingAt = std::nullopt);

private:
    uint16_t ProgramWord(uint32_t address) const;
    uint32_t IramWord(uint32_t index);
    bool IsLongXdataCall(uint16_t first, uint16_t second, uint32_t& target) const;
    bool IsLongIramCall(uint16_t first, uint16_t second, uint32_t& target) const;
    bool WrapperArgumentsMatch(uint32_t start, int32_t words) const;

    CallStackTargetIf& target_;
    CallStackSymbolsIf& symbols_;
    const MapFileReader& map_;
    const ProgramImage& program_;
    CallStackSetup setup_;
    // The searches of one walk read the same words again and again, each one a wait for the
    // target: a word read once is kept for the walk (the core is halted).
    std::vector<uint32_t> iram_;
    std::vector<bool> iramBlockRead_;
};

// The position the source views show for the debugger: a file, a function and a line.
struct CallStackPosition {
    std::string file;
    std::string function;
    int32_t line = -1;

    bool operator==(const CallStackPosition&) const = default;
};

// The selected frame: while one other than the top is selected, the core's BP and IP hold that
// frame's values (so watches evaluate in its context) and the top frame is saved to be put
// back before the core runs again.
class CallStackSelection {
public:
    // The current position of the top frame (or of the selected one).
    CallStackPosition current;

    bool FrameSelected() const { return saved_.instructionAddress >= 0; }
    // A click on row `row`: row 0 puts the top frame back; another row whose line is known
    // becomes the current position and its stack value and instruction address are written to
    // BP and IP. False when the row cannot be selected.
    bool Select(size_t row, const CallStackFrameList& frames, CallStackTargetIf& target);
    // Writes the saved BP and IP back and makes the saved position current; false when no
    // frame was selected.
    bool RestoreTopFrame(CallStackTargetIf& target);
    // Forgets a selection without touching the target (the session ended with the link).
    void Forget() { saved_ = {}; }

private:
    CallStackFrame saved_;
};

struct StackGuards {
    uint32_t xdataTop = 0;
    uint32_t xdataSize = 0;
    // The XDATA guard word set by the session start; none when the session set none.
    std::optional<uint32_t> xdataGuardAddress;
    // The project's IRAM stack guard (0: none); Cxxx chips add 0x8000.
    uint32_t iramGuard = 0;
    bool cxxx = false;
    // False for a program without C code: it keeps no XDATA stack, so its pointer is not checked.
    bool xdataStack = true;
};

inline constexpr uint16_t StackGuardWord = 0xCDCD;

// The checks after each halt. The out-of-range warning is given once until the XDATA stack
// pointer is back in range; an overwritten guard word is reported and written again at every
// halt.
class StackChecks {
public:
    // The warnings to show, in order.
    std::vector<std::string> AfterHalt(CallStackTargetIf& target, const StackGuards& guards);

private:
    bool outOfRange_ = false;
};

} // namespace qor
