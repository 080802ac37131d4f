// The walk of the register scrambling over one function; the helpers carry the names the register
// tables and the conflict rules are known by. The walk and the regions are in
// ScrambleRegisters.cpp, the choice of the new register in RegisterScramblerTargets.cpp, the
// rename and its conflicts in RegisterScramblerRename.cpp.
#pragma once
#include "optimiser/JumpLandings.h"
#include "optimiser/OpcodeProperties.h"
#include "optimiser/Opcodes.h"
#include "optimiser/OptimModel.h"
#include "optimiser/RegisterFacts.h"
#include "optimiser/RegisterValueTable.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace qor {

class PassContext;

class RegisterScrambler {
public:
    // No register: the load keeps its own.
    static constexpr int NoRegister = 8;
    using RegisterFlags = std::array<int, 8>;

    // The registers a load may not be renamed to: those the rename's own rules exclude, and those
    // whose old value is read after the load. The liveness walk behind the second is the costly
    // part and most loads settle on their first candidate, so each register's is asked only
    // when a rule looks at it.
    class TargetConflicts {
    public:
        TargetConflicts(const RegisterFlags& excluded, int reg, int after, RegisterScrambler& scrambler)
            : excluded_(excluded), reg_(reg), after_(after), scrambler_(scrambler) {}
        bool operator[](size_t x) const;

    private:
        const RegisterFlags& excluded_;
        int reg_;
        int after_;
        RegisterScrambler& scrambler_;
        // Per register: 0 not asked yet, 1 free, 2 its value is read later.
        mutable std::array<uint8_t, 8> asked_{};
    };

    RegisterScrambler(Function& function, RegisterFacts& facts, RegisterValueTable& values, PassContext& context)
        : function_(function), lines_(function.lines), facts_(facts), values_(values), context_(context) {}
    RegisterScrambler(const RegisterScrambler&) = delete;
    RegisterScrambler& operator=(const RegisterScrambler&) = delete;

    bool Run();

private:
    int Count() const { return static_cast<int>(lines_.size()); }
    Line& At(int index) { return lines_[static_cast<size_t>(index)]; }
    // An XCALL, an XRCALL or the return through a register: the region's values end here.
    bool IsCall(int index) {
        const Line& line = At(index);
        return line.opcode == OpXCALL || line.opcode == OpXRCALL ||
               (line.opcode == OpRJMP && facts_.IsRegisterReturn(index));
    }
    bool HasJumpTarget(const Line& line) const { return IsJumpOpcode(line.opcode) && !line.operand3.empty(); }

    void ScrambleRegion(int first, int end, const RegisterFlags& pinned, RegisterTable& local);
    // A line that loads no register: followed, and the registers it reads keep in the local table
    // what the working table says they hold.
    void FollowOtherLine(int g, RegisterTable& local);
    // The load at g renamed to the chosen register where the rules allow it.
    void ScrambleLoad(int g, int reg, std::string source, const RegisterFlags& pinned, RegisterTable& local);
    // The tables after the load at g went to target (NoRegister: stayed in reg); end: the last
    // line the rename changes.
    void TakeTarget(int g, int reg, int end, int target, const std::string& old, std::string loaded,
                    RegisterTable& local);
    // The forward walks behind a load (IsReloadedLater, StoredAlias, NoteReloadsAfterResets) most
    // often find their answer in the lines' texts: a load whose source names no register, a store
    // to a fixed cell, a reset. Such a walk follows the lines only up to the one whose operands need
    // the table, and the table is saved before its first change and restored at the walk's end.
    class ForwardWalk {
    public:
        ForwardWalk(RegisterValueTable& values, int from) : values_(values), next_(from) {}
        ForwardWalk(const ForwardWalk&) = delete;
        ForwardWalk& operator=(const ForwardWalk&) = delete;
        ~ForwardWalk();
        // Each line from the next one not followed yet up to (not including) index, through step.
        template <typename Step>
        void FollowUpTo(int index, const Step& step) {
            Save();
            for (; next_ < index; ++next_)
                step(next_);
            unfollowed_ = loaded_ = 0;
        }
        // The line at index was followed by the caller.
        void Followed(int index) {
            next_ = index + 1;
            unfollowed_ = loaded_ = 0;
        }
        // The caller has looked at the line at index, which writes the registers of written:
        // unless followed, that is noted.
        void Pass(int index, RegisterMask written, const Line& line, RegisterFacts& facts);
        // The registers the lines looked at but not followed write, but for those loaded with a
        // fixed text: a register outside them holds where the walk stands what it held (or the
        // text), or a fresh unknown; the following changes a register otherwise only into one, or
        // empties it.
        RegisterMask Unfollowed() const { return unfollowed_; }
        // The registers last loaded with a fixed text (LI R1,_a; $LWBPADI R3,-4) by a line not
        // followed, and the text, which the following gives the register as its value.
        RegisterMask Loaded() const { return loaded_; }
        std::string LoadedText(int reg, RegisterFacts& facts) const {
            std::string text;
            facts.LoadedRegister(loadLines_[static_cast<size_t>(reg)], &text);
            return text;
        }
        bool Started() const { return saved_.has_value(); }

    private:
        void Save();
        RegisterValueTable& values_;
        int next_;
        RegisterMask unfollowed_ = 0;
        RegisterMask loaded_ = 0;
        // By register, the line that loaded it so: the text is worked out only where it is read.
        std::array<int, 8> loadLines_{};
        // The table and the stack as they were before the first line followed; most walks follow
        // none.
        struct Saved {
            RegisterTable registers;
            std::vector<std::string> stack;
        };
        std::optional<Saved> saved_;
    };
    // The operand a load's value comes from.
    static const std::string& SourceText(const Line& line);
    // The value the line loads depends on the table: its source names a register (or an unknown).
    // Otherwise the source's text alone gives the value, whatever the table holds.
    static bool SourceReadsTable(const Line& line);
    // Every register the text may name (each "R" or "r" before a digit 0-7).
    static RegisterMask NamedRegisters(const std::string& text);
    // The canonical value the load at index reads, on the table as it stands.
    std::string LoadedValue(int index);
    // What read() gives while the registers named hold what the walk's lines not followed load
    // them with (a text), the others as they stand (blank: as empty); their entries stay as they
    // were.
    template <typename Read>
    std::string AsItStands(RegisterMask named, const ForwardWalk& walk, bool blank, const Read& read);
    // The following of the line changes no register's value but those it writes, or into a fresh
    // unknown: it joins no jump, forgets no frame or page values, and calls nothing.
    bool ChangesOnlyWhatItWrites(int index);
    void ForgetAcrossCall(int g, int first, int end, RegisterTable& table);
    // After such a line the walk of IsReloadedLater holds the same values whatever it held before
    // (fresh unknowns aside, which nothing loaded later can equal).
    bool ForgetsEverything(int index);
    void NoteLastLoads();
    // reloadsAfterReset_ for the loads behind firstReset, a line that forgets everything.
    void NoteReloadsAfterResets(int firstReset);
    bool IsReloadedLater(int g, int x);
    // reloadedLater_[x] after the load at g. Only a later load of the region reads it, of its own
    // register or of another in the same round robin (R1-R3, or the others): without one the walk
    // is left out.
    void NoteReloadedLater(int g, int x);
    static bool IsIndexClass(int reg) { return reg >= 1 && reg <= 3; }
    int RenameConflicts(int g, int reg, RegisterFlags& conflicts);
    // The last line a rename of the load at g changes (inclusive), stop as RenameConflicts
    // gives it; the checks of the rename and the rename itself are handed it.
    int RenameEnd(int g, int stop, int reg);
    void RenameRegister(int g, int end, int from, int to);
    std::string StoredAlias(int g, int reg);
    // The register of the table that holds the canonical value wanted (or has it among its
    // aliases), one of reg's class first; NoRegister for none.
    int HolderOf(int reg, const std::string& wanted, const RegisterTable& table, const TargetConflicts& excluded);
    int PopTarget(int g, int reg);
    bool ByteHalvesUsed(int g, int reg);
    // The preferred target, first rule that applies: the register offered by the simulation, the
    // one a later POP takes the value into, holders of the value or of the cell it is stored to,
    // the register itself, the round robin, an empty one; NoRegister for none.
    int ChooseTarget(int g, int reg, int offered, const std::string& source, const std::string& old,
                     const TargetConflicts& conflicts, const RegisterFlags& popped, const RegisterTable& local);
    // Every read of the value loaded at g lies within the lines the rename changes, and those lines
    // name the register wherever they use it.
    bool ValueStaysInRename(int g, int end, int reg);
    // A jump from outside the renamed lines g+1..end lands among them, where it would bring
    // another value.
    bool EntersRename(int g, int end);
    bool AddressesThroughInRename(int g, int end, int reg);
    // The targets of each switch jump asked about, by its line (an empty optional: its table is
    // not known); worked out once for the lines as they are counted, since renaming registers
    // changes neither a switch jump nor the load of its table.
    const std::optional<std::vector<std::string>>& SwitchTargets(int j);
    // What a line reads, writes and loads, worked out once per line until a rename (or the
    // scrambled load's own rewrite) changes the line: the rename's checks ask it of every line
    // behind every load of a region.
    struct LineRegisters {
        bool known = false;
        RegisterMask reads = 0;
        RegisterMask readSources = 0;
        RegisterMask writes = 0;
        int loaded = -1;
        // IsCall and StartsRegion: a rename touches neither a label nor the text of " XPOP BP".
        bool call = false;
        bool startsRegion = false;
        bool operator==(const LineRegisters&) const = default;
    };
    const LineRegisters& RegistersOf(int index) {
        const size_t at = static_cast<size_t>(index);
        if (at < lineRegisters_.size() && lineRegisters_.size() == lines_.size() && lineRegisters_[at].known) {
#ifndef NDEBUG
            CheckRegistersOf(index);
#endif
            return lineRegisters_[at];
        }
        return WorkOutRegistersOf(index);
    }
    const LineRegisters& WorkOutRegistersOf(int index);
    LineRegisters FreshRegistersOf(int index);
    // A kept answer that differs from the line as it stands is a rename that forgot to say so.
    void CheckRegistersOf(int index);
    // What the line at index reads and writes, worked out again when next asked. The liveness
    // answers are kept: the caller forgets them where the registers the line uses change.
    void ForgetLineRegisters(int index);
    // Every liveness answer kept is asked again: a rename changed the registers lines use.
    void ForgetLiveness();
    // The context's IsRegisterNeeded (without the region flags), each answer kept until a line
    // changes: the checks of the loads of a region ask some more than once.
    bool IsNeeded(int index, int reg);
    void IndexSwitchJumps();

    Function& function_;
    std::vector<Line>& lines_;
    RegisterFacts& facts_;
    RegisterValueTable& values_;
    PassContext& context_;
    // The function's jumps by where they go, built once: renaming registers makes no line jump
    // elsewhere and inserts none.
    JumpLandings jumps_;
    // What IsReloadedLater finds behind a line that forgets everything, worked out once where a
    // walk first asks it, from the first such line behind the region then scrambled on (lines no
    // rename has reached yet): by register and the text its load reads, the last such line after
    // which it is loaded. A walk may take it from there on only where no rename has reached yet,
    // from the end of the region being scrambled on.
    std::unordered_map<std::string, int> reloadsAfterReset_;
    bool resetsNoted_ = false;
    // By register, a line at or after the last one that loads it: the walks that look for a later
    // load of a register end there. Renames only ever move it later (within the renamed lines).
    std::array<int, 8> lastLoad_{};
    std::unordered_map<int, std::optional<std::vector<std::string>>> switchTargets_;
    std::vector<LineRegisters> lineRegisters_;
    // By line and register: the change count when last asked, times four, plus 1 not needed or
    // 2 needed. A change only steps the count: clearing the whole table at every rename would
    // make a large function's scramble quadratic.
    std::vector<uint32_t> needed_;
    uint32_t changes_ = 1;
    // The switch jumps by the labels their tables name, and those whose table is not known: a
    // rename asks only about the jumps that can reach its labels, not about every switch.
    std::unordered_map<std::string, std::vector<int>> switchJumpsByTarget_;
    std::vector<int> unknownSwitchJumps_;
    int switchTargetsFor_ = -1;
    bool resetsUsable_ = false;
    int regionEnd_ = 0;
    RegisterFlags reloadedLater_{};
    // The last load the region scrambles of a data register and of an index register (-1: none).
    std::array<int, 2> lastLoadOfClass_{};
    RegisterFlags taken_{};
    bool changed_ = false;
};

} // namespace qor
