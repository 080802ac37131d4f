// The unwinder's searches and its walk over the frames.
#include "buildsys/CallStack.h"

#include "buildsys/MapFileReader.h"
#include "buildsys/ProgramImage.h"
#include "common/UnknownValue.h"

#include <algorithm>

namespace qor {

namespace {

// Rebuilds the call chain by searching: a stack word counts as a return address when the program
// words just before it form a fitting call. Unwind carries an instruction address, an IRAM index
// and an XDATA frame pointer; FindXdataReturn or FindIramReturn turns them into a call site, which
// becomes the next instruction address, and only the stack that gave the answer moves on.
// CallStackSelection later puts a listed frame's values into BP and IP and keeps the top frame's
// for the way back. StackChecks looks at the stack pointer and guard words after a halt, apart
// from the walk.
constexpr uint32_t LowestReturn = 0x200; // a return address is above this
constexpr uint32_t LowestStackPointer = 32;

// Test a word before masking it: a masked UnknownValue would pass for an ordinary word.
bool Known(uint32_t value) {
    return value != UnknownValue;
}

// The arguments are not in the order of the fields: stack value, address and line are swapped
// round in the initializer. A change to CallStackFrame's field order must be followed here and
// where Select fills saved_.
void AddFrame(CallStackFrameList& frames, CallFrameKind kind, int64_t address, std::string module, std::string function,
              int32_t line, int64_t stackValue) {
    frames.push_back({kind, std::move(module), std::move(function), stackValue, address, line});
}

// The message travels in the function field, and the stack value of -1 leaves the stack column
// blank.
void AddError(CallStackFrameList& frames, int64_t address, std::string text) {
    AddFrame(frames, CallFrameKind::Error, address, {}, std::move(text), 0, -1);
}

} // namespace

// Only the setup is copied. The target, symbols, map and program are held by reference and must
// outlive the unwinder.
CallStackUnwinder::CallStackUnwinder(CallStackTargetIf& target, CallStackSymbolsIf& symbols, const MapFileReader& map,
                                     const ProgramImage& program, const CallStackSetup& setup)
    : target_(target), symbols_(symbols), map_(map), program_(program), setup_(setup) {}

uint16_t CallStackUnwinder::ProgramWord(uint32_t address) const {
    return program_.WordAt(address);
}

// Only below the IRAM limit, where the searches read.
uint32_t CallStackUnwinder::IramWord(uint32_t index) {
    // The block count is rounded up so that a partial last block has its flag too: a limit of 100
    // words gives 2 blocks of 64.
    if (iram_.empty()) {
        iram_.resize(setup_.iramLimit);
        iramBlockRead_.resize((setup_.iramLimit + IramBlockWords - 1) / IramBlockWords);
    }
    const uint32_t block = index / IramBlockWords;
    if (!iramBlockRead_[block]) {
        const uint32_t first = block * IramBlockWords;
        // The last block is cut at the limit, or the read would run past iram_: with 100 words,
        // block 1 starts at 64 and reads 36. Words that failed to read are kept as well and not
        // asked for again in this walk.
        target_.IramWords(first, std::min(IramBlockWords, setup_.iramLimit - first), &iram_[first]);
        iramBlockRead_[block] = true;
    }
    return iram_[index];
}

namespace {

// A long call's two words: on Cxxx chips the first word's low three bits are the target's bank
// beside the family's prefix, elsewhere the first word is one fixed opcode.
bool IsLongCall(bool cxxx, uint16_t cxxxPrefix, uint16_t opcode, uint16_t first, uint16_t second, uint32_t& target) {
    // With prefix 0xD7C8, the words 0xD7CA and 0x1234 give bank 2 and the target 0x21234. The
    // target is written only when the words match.
    if (cxxx) {
        if ((first & 0xFFF8) != cxxxPrefix)
            return false;
        target = (uint32_t{first & 7u} << 16) | second;
        return true;
    }
    if (first != opcode)
        return false;
    target = second;
    return true;
}

} // namespace

bool CallStackUnwinder::IsLongXdataCall(uint16_t first, uint16_t second, uint32_t& target) const {
    return IsLongCall(setup_.cxxx, 0xD7C8, 0xC24C, first, second, target);
}

bool CallStackUnwinder::IsLongIramCall(uint16_t first, uint16_t second, uint32_t& target) const {
    return IsLongCall(setup_.cxxx, 0xD6C8, 0xD0CF, first, second, target);
}

// Looks at one place only, the two words at the frame pointer, where the IRAM search scans. A
// strict search refuses a long call to any other address than the target.
std::optional<CallStackUnwinder::XdataReturn> CallStackUnwinder::FindXdataReturn(uint32_t target, uint32_t framePointer,
                                                                                 bool strict) {
    const uint32_t low = target_.XdataWord(framePointer + 1);
    const uint32_t head = target_.XdataWord(framePointer);
    if (!Known(low) || !Known(head))
        return std::nullopt;
    uint32_t r = low & 0xFFFF;
    // On Cxxx the head word holds two things: bits 13 to 15 are the return address's bank, the low
    // 13 bits the distance to the caller's frame. Head 0x4010 with low word 0x1234 gives the
    // return address 0x21234 and a caller frame 0x10 above this one.
    if (setup_.cxxx)
        r |= ((head >> 13) & 7) << 16;
    // This also keeps the subtractions below from wrapping around zero.
    if (r <= LowestReturn)
        return std::nullopt;

    // The return address lies just behind the call, so a two-word call starts at r - 2 and a
    // one-word call at r - 1.
    const uint16_t w1 = ProgramWord(r - 2);
    const uint16_t w2 = ProgramWord(r - 1);
    std::optional<uint32_t> site;
    uint32_t called = 0;
    if (IsLongXdataCall(w1, w2, called)) {
        if (called == target)
            site = r - 2;
    }
    if (!site && setup_.cxxx) {
        std::optional<uint32_t> fallback;
        // A long call to another address is only second choice, and needs a function known to the
        // debug information at that address.
        if (IsLongXdataCall(w1, w2, called) && called != target && !strict && !symbols_.FunctionNameAt(called).empty())
            fallback = r - 2;
        // The mask leaves bits 8 to 10 free, so 0xFBC6 matches as well. No target is compared for
        // this one-word form, which is why it is accepted in a strict search too, and it goes
        // before the fallback.
        if ((w2 & 0xF8FF) == 0xF8C6)
            site = r - 1;
        else
            site = fallback;
    }
    if (!site)
        return std::nullopt;
    // The saved frame pointer is BP's 16 bits; the caller's frame lies in the same XDATA page.
    const uint32_t caller =
        setup_.cxxx ? framePointer + (head & 0x1FFF) : (framePointer & 0xFFFF0000u) | (head & 0xFFFF);
    return XdataReturn{*site, caller};
}

// Scans upwards from start and takes the first word that passes as a return address. nextIndex is
// one past that word, so the next search cannot find it again. direct is set only for a long call
// to the target itself, which Unwind needs to know before it looks for a wrapper's caller.
std::optional<CallStackUnwinder::IramReturn>
CallStackUnwinder::FindIramReturn(uint32_t target, uint32_t start, bool strict, std::optional<uint32_t> standingAt) {
    for (uint32_t i = start; i < setup_.iramLimit; ++i) {
        const uint32_t r = IramWord(i);
        // An unreadable word is skipped and does not end the scan.
        if (!Known(r) || r <= LowestReturn)
            continue;
        const uint16_t w1 = ProgramWord(r - 2);
        const uint16_t w2 = ProgramWord(r - 1);
        uint32_t called = 0;
        if (IsLongIramCall(w1, w2, called)) {
            if (called == target)
                return IramReturn{r - 2, i + 1, true};
            // The call a frame stands on, to another routine, is not the call that made the frame:
            // such a word is a stale copy of a return already taken (or internal RAM that
            // repeats), and taking it would repeat the caller's frame for each copy.
            if (setup_.cxxx && !strict && standingAt != r - 2) {
                // The map gives the symbol that holds the address, so its start is compared as
                // well: an address in the middle of a routine is no entry. The debug information
                // is less exact and accepts an address anywhere in a function's range.
                const MapSymbol* symbol = map_.FindSymbolByAddress(MapMemoryClass::Code, static_cast<int32_t>(called));
                const bool startsThere = symbol && static_cast<uint32_t>(symbol->address) == called;
                if (startsThere || !symbols_.FunctionNameAt(called).empty())
                    return IramReturn{r - 2, i + 1, false};
            }
        }
        // The distance counts from the return address and must fit a signed byte. Target 0x1000
        // and return 0x1010 give -16, so the word must be 0xE6F0. Without the range test a target
        // 256 words further on would match the same low byte.
        const int64_t distance = int64_t{target} - int64_t{r};
        const bool relative = (w2 >> 8) == 0xE6 && distance >= -128 && distance <= 127 &&
                              (w2 & 0xFF) == (static_cast<uint32_t>(distance) & 0xFF);
        // The second form names no target that could be compared. Both are one word long, hence
        // the call site r - 1.
        if (relative || (w2 & 0xF8FF) == 0xC04B)
            return IramReturn{r - 1, i + 1, false};
    }
    return std::nullopt;
}

// The argument copies a wrapper's caller makes before the call: a load of the parameter count's
// register (0x800D with register 1 to 3), then one push per stacked parameter word from it.
bool CallStackUnwinder::WrapperArgumentsMatch(uint32_t start, int32_t words) const {
    const uint16_t load = ProgramWord(start);
    if ((load & 0xF8FF) != 0x800D)
        return false;
    const uint32_t reg = (load >> 8) & 7;
    if (reg < 1 || reg > 3)
        return false;
    // For a load of 0x820D the register is 2, so each following word must be 0xC0A0 under the
    // mask; 0xC3A5 passes, 0xC090 does not.
    for (int32_t i = 1; i <= words; ++i)
        if ((ProgramWord(start + static_cast<uint32_t>(i)) & 0xF8F0) != 0xC080 + reg * 16)
            return false;
    return true;
}

CallStackFrameList CallStackUnwinder::Unwind() {
    // The core may have run since a walk before this one.
    iram_.clear();
    // The flags must go together with the words: resize would keep old flags set, and IramWord
    // would then return the fresh zeros as if they had been read.
    iramBlockRead_.clear();
    CallStackFrameList frames;
    const uint32_t ipValue = target_.CoreRegister(core_reg::Ip);
    const uint32_t spValue = target_.CoreRegister(core_reg::Sp);
    const uint32_t bp = target_.CoreRegister(core_reg::Bp);
    const uint32_t xsph = target_.CoreRegister(core_reg::Xsph);
    if (!Known(ipValue) || !Known(spValue) || !Known(bp) || !Known(xsph))
        return frames;
    uint32_t ip = ipValue;
    uint32_t sp = spValue;
    // XSPH is the page above BP: 1 and 0xFF00 give 0x1FF00.
    uint32_t fp = ((xsph & 0xFFFF) << 16) | (bp & 0xFFFF);

    if (setup_.assemblerProject) {
        AddError(frames, ip, "Assembler Project not supported");
        return frames;
    }
    // A size larger than the top would wrap around, so the lower bound is then 0.
    const uint32_t lowest = setup_.xdataTop >= setup_.xdataSize ? setup_.xdataTop - setup_.xdataSize : 0;
    // A stack pointer equal to the limit is allowed; the IRAM search then finds no word to read.
    if (fp < lowest || fp >= setup_.xdataTop || sp < LowestStackPointer || sp > setup_.iramLimit) {
        AddError(frames, ip, "Stack out of bounds!");
        return frames;
    }

    // A named frame whose caller's frame pointer does not lie above its own would be found again
    // and again: the walk ends there, saying so.
    const auto xdataMovedOn = [&](uint32_t next) {
        // An equal pointer counts as not moved. On Cxxx that is a head word whose low 13 bits are
        // zero.
        if (next > fp)
            return true;
        AddError(frames, ip, "Call stack walk stopped: the frame pointer did not move on");
        return false;
    };

    // The parameter words of a wrapper just left, for the caller frame below it; a plain flag and
    // value rather than an optional, which GCC's optimiser misreads as used uninitialised.
    bool wrapperPending = false;
    int32_t pendingWords = 0;
    std::string wrapperName;
    for (;;) {
        // Tested at the top so that each way round the loop is bounded. The message comes on top
        // of the 256 frames, as entry 257.
        if (frames.size() >= MaxFrames) {
            AddError(frames, ip, "Call stack walk stopped after " + std::to_string(MaxFrames) + " frames");
            return frames;
        }
        const std::string name = symbols_.FunctionNameAt(ip);
        // Set when a name or wrapper was found for the place but no return address. It decides
        // which stack the search without scope tries first.
        bool scopeFailed = false;
        if (!name.empty()) {
            wrapperPending = false;
            uint32_t entry = 0;
            int32_t parameterWords = 0;
            const std::string file = symbols_.FunctionDefinition(name, entry, parameterWords);
            if (!file.empty()) {
                const int32_t line = symbols_.LineOfAddress(ip);
                // A name with "$$" is looked for on the IRAM stack only, any other name on the
                // XDATA stack only. If that fails, the map symbol below gets its turn with both.
                if (name.find("$$") == std::string::npos) {
                    if (auto found = FindXdataReturn(entry, fp, false)) {
                        AddFrame(frames, CallFrameKind::XdataNamed, ip, file, name, line, fp);
                        if (!xdataMovedOn(found->callerFramePointer))
                            return frames;
                        // The walk goes on from the call and not from the return address, which
                        // may already lie behind the caller's last instruction.
                        ip = found->callSite;
                        fp = found->callerFramePointer;
                        continue;
                    }
                } else if (auto found = FindIramReturn(entry, sp, false, ip)) {
                    AddFrame(frames, CallFrameKind::IramNamed, ip, file, name, line, sp);
                    ip = found->callSite;
                    sp = found->nextIndex;
                    // fp has not moved here, so the C function that called the wrapper can still
                    // be found from the same frame pointer in the next round.
                    if (found->direct) {
                        wrapperPending = true;
                        pendingWords = parameterWords;
                        wrapperName = name;
                    }
                    continue;
                }
            }
            scopeFailed = true;
        } else if (wrapperPending) {
            const int32_t words = pendingWords;
            // The wrapper's parameter count holds for the very next frame only, so it is used up
            // whether or not the match succeeds.
            wrapperPending = false;
            // Steps back over the pushes and the load. With ip 0x1005 and 2 words, start is
            // 0x1002: the load is there, the pushes are at 0x1003 and 0x1004, and the call is at
            // 0x1005.
            const uint32_t start = ip - static_cast<uint32_t>(words) - 1;
            if (words > 0 && WrapperArgumentsMatch(start, words)) {
                // The argument load is taken as the routine's entry. As this is an inference, the
                // strict search shuts out long calls to other functions.
                if (auto found = FindXdataReturn(start, fp, true)) {
                    AddFrame(frames, CallFrameKind::WrapperCaller, ip, {}, wrapperName, -1, fp);
                    if (!xdataMovedOn(found->callerFramePointer))
                        return frames;
                    ip = found->callSite;
                    fp = found->callerFramePointer;
                    continue;
                }
            }
            scopeFailed = true;
        }

        // The map's code symbol that holds the instruction.
        if (const MapSymbol* symbol = map_.FindSymbolByAddress(MapMemoryClass::Code, static_cast<int32_t>(ip))) {
            const uint32_t start = static_cast<uint32_t>(symbol->address);
            const std::string module = symbol->module ? symbol->module->name : std::string();
            // A leading underscore without '$' is taken as a C function, whose return is looked
            // for on the XDATA stack first; other symbols start with the IRAM stack.
            const bool cFunction =
                !symbol->name.empty() && symbol->name[0] == '_' && symbol->name.find('$') == std::string::npos;
            // tryXdata also answers true when the walk must end. Answering false would let tryIram
            // add a second frame for the same place; this flag tells the two cases apart.
            bool stopped = false;
            const auto tryXdata = [&] {
                auto found = FindXdataReturn(start, fp, false);
                if (!found)
                    return false;
                AddFrame(frames, CallFrameKind::XdataNamed, ip, module, symbol->name, -1, fp);
                if (!xdataMovedOn(found->callerFramePointer)) {
                    stopped = true;
                    return true;
                }
                ip = found->callSite;
                fp = found->callerFramePointer;
                return true;
            };
            const auto tryIram = [&] {
                auto found = FindIramReturn(start, sp, false, ip);
                if (!found)
                    return false;
                AddFrame(frames, CallFrameKind::IramNamed, ip, module, symbol->name, -1, sp);
                ip = found->callSite;
                sp = found->nextIndex;
                return true;
            };
            // The second search runs only if the first found nothing and so left ip, sp and fp
            // unchanged.
            if (cFunction ? (tryXdata() || tryIram()) : (tryIram() || tryXdata())) {
                if (stopped)
                    return frames;
                continue;
            }
            scopeFailed = true;
        }

        // Without scope: after a scope whose searches failed the XDATA stack first, else the IRAM
        // stack first. A stack pointer that does not move on ends the walk.
        enum class Step { NotFound, Next, End };
        const auto noScopeXdata = [&] {
            // With no entry known, the instruction address itself serves as the target.
            auto found = FindXdataReturn(ip, fp, false);
            if (!found)
                return Step::NotFound;
            AddFrame(frames, CallFrameKind::XdataNoScope, ip, {}, {}, -1, fp);
            if (found->callerFramePointer <= fp)
                return Step::End;
            ip = found->callSite;
            fp = found->callerFramePointer;
            return Step::Next;
        };
        const auto noScopeIram = [&] {
            auto found = FindIramReturn(ip, sp, false, ip);
            if (!found)
                return Step::NotFound;
            AddFrame(frames, CallFrameKind::IramNoScope, ip, {}, {}, -1, sp);
            if (found->nextIndex == sp)
                return Step::End;
            ip = found->callSite;
            sp = found->nextIndex;
            return Step::Next;
        };
        Step step = scopeFailed ? noScopeXdata() : noScopeIram();
        // Only NotFound leads to the other stack. After End a frame has been added already, and a
        // second try would list the place twice.
        if (step == Step::NotFound)
            step = scopeFailed ? noScopeIram() : noScopeXdata();
        if (step != Step::Next)
            return frames;
    }
}

bool CallStackSelection::Select(size_t row, const CallStackFrameList& frames, CallStackTargetIf& target) {
    if (row >= frames.size())
        return false;
    // Answers true even when no other frame was selected and nothing had to be put back.
    if (row == 0) {
        RestoreTopFrame(target);
        return true;
    }
    const CallStackFrame& frame = frames[row];
    // Frames named by the map alone, wrapper callers and frames without scope have line -1 and so
    // cannot be selected.
    if (frame.line < 0 || frame.kind == CallFrameKind::Error || frame.stackValue < 0 || frame.instructionAddress < 0)
        return false;
    // Saved on the first selection only. Going from row 2 to row 3, BP and IP already hold row 2's
    // values, and saving them would lose the real top frame.
    if (!FrameSelected()) {
        const uint32_t bp = target.CoreRegister(core_reg::Bp);
        const uint32_t ip = target.CoreRegister(core_reg::Ip);
        // Without the top frame's registers there would be nothing to put back.
        if (bp == UnknownValue || ip == UnknownValue)
            return false;
        // FrameSelected looks at the saved instruction address, so filling saved_ is also what
        // marks a selection.
        saved_ = {CallFrameKind::None, current.file, current.function, bp, ip, current.line};
    }
    current = {frame.module, frame.function, frame.line};
    target.WriteCoreRegister(core_reg::Bp, static_cast<uint32_t>(frame.stackValue) & 0xFFFF);
    target.WriteCoreRegister(core_reg::Ip, static_cast<uint32_t>(frame.instructionAddress));
    return true;
}

bool CallStackSelection::RestoreTopFrame(CallStackTargetIf& target) {
    if (!FrameSelected())
        return false;
    current = {saved_.module, saved_.function, saved_.line};
    target.WriteCoreRegister(core_reg::Bp, static_cast<uint32_t>(saved_.stackValue));
    target.WriteCoreRegister(core_reg::Ip, static_cast<uint32_t>(saved_.instructionAddress));
    // Clearing this makes a second call write nothing and lets the next Select save the registers
    // afresh.
    saved_ = {};
    return true;
}

std::vector<std::string> StackChecks::AfterHalt(CallStackTargetIf& target, const StackGuards& guards) {
    std::vector<std::string> warnings;
    const uint32_t high = target.CoreRegister(core_reg::Xsph);
    const uint32_t low = target.CoreRegister(core_reg::Xspl);
    // When either half of the pointer cannot be read, outOfRange_ stays as it was, so a failed
    // read neither warns nor allows a repeated warning.
    if (guards.xdataStack && Known(high) && Known(low)) {
        const uint32_t pointer = ((high & 0xFFFF) << 16) | (low & 0xFFFF);
        const uint32_t lowest = guards.xdataTop >= guards.xdataSize ? guards.xdataTop - guards.xdataSize : 0;
        // The top itself is in range here, whereas Unwind demands a frame pointer below it.
        if (pointer >= lowest && pointer <= guards.xdataTop) {
            outOfRange_ = false;
        } else if (!outOfRange_) {
            warnings.push_back("XDATA Stack Out Of Range!");
            outOfRange_ = true;
        }
    }
    if (guards.xdataGuardAddress) {
        const uint32_t word = target.XdataWord(*guards.xdataGuardAddress);
        if (Known(word) && word != StackGuardWord) {
            warnings.push_back("XDATA Stack Overflow");
            // Written again so that the next halt reports only a new overwrite.
            target.WriteXdataWord(*guards.xdataGuardAddress, StackGuardWord);
        }
    }
    if (guards.iramGuard > 0) {
        // A guard of 0x40 is read at 0x8040 on Cxxx and at 0x40 elsewhere.
        const uint32_t address = guards.iramGuard + (guards.cxxx ? 0x8000u : 0u);
        const uint32_t word = target.IramWord(address);
        if (Known(word) && word != StackGuardWord) {
            warnings.push_back("IRAM Stack Overflow");
            target.WriteIramWord(address, StackGuardWord);
        }
    }
    return warnings;
}

} // namespace qor
