// Writing one C file's optimised text: the compiler's lines walked again in order, each
// function's code replaced by its line records. Lines that no step changed are written exactly
// as the compiler wrote them (comments included), so the listing still shows the compiler's
// text wherever the optimiser left it alone.
#include "optimiser/COptim.h"

#include "optimiser/Opcodes.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace qor {

namespace {

constexpr std::string_view StartupTablePrefix = "___systable_StartupFunc_";
constexpr std::string_view StringTablePrefix = "___systable_String";
constexpr const char* ConstArea = "\t.area const(ROM,REL,CON)";
constexpr const char* SystabArea = "\t.area systab(ROM,REL,CON)";
// The word the compiler writes after a pointer to a string it may share.
constexpr const char* PoolableStringMark = "\tDW\t30974";

std::string Replaced(std::string text, char from, char to) {
    std::ranges::replace(text, from, to);
    return text;
}

// The leading decimal digits' value; 0 without any. Large values stay large (no wrap to 0).
uint32_t LeadingNumber(std::string_view text) {
    uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        value = std::min<uint32_t>(value * 10 + static_cast<uint32_t>(c - '0'), 1000000000);
    }
    return value;
}

bool IsDeclarationOrData(std::string_view mnemonic) {
    return mnemonic == "EXTRN" || mnemonic == "PUBLIC" || mnemonic == "DS" || mnemonic == "DW" || mnemonic == "DB";
}

bool InAnyRange(const std::vector<std::unique_ptr<Function>>& functions, int i) {
    return std::ranges::any_of(functions, [i](const std::unique_ptr<Function>& function) {
        return function->firstLine >= 0 && i >= function->firstLine && i <= function->lastLine;
    });
}

} // namespace

// One walk over the compiler lines; lives for one WriteOutput call.
class OutputWalk {
public:
    OutputWalk(COptim& optim, const std::vector<std::string>& lines, std::vector<std::string>& output)
        : optim_(optim), lines_(lines), output_(output), showOriginal_(optim.options.showOriginalCode != 0),
          // The loader's normalised lines serve when these are the lines it loaded.
          loaded_(optim.loadedFrom_ == &optim.compilerLines && optim.loadedLineEnds_.size() == lines.size() &&
                  (&lines == &optim.compilerLines || lines == optim.compilerLines)) {
        for (size_t k = 0; k < optim.dataLinePositions.size(); ++k)
            tableEntryAt_.try_emplace(optim.dataLinePositions[k], k);
    }

    void Run() {
        // About one written line per compiler line.
        output_.reserve(output_.size() + lines_.size() + lines_.size() / 8);
        for (size_t i = 0; i < lines_.size(); ++i)
            WriteLine(static_cast<int>(i));
        // Lines of a function whose positions the walk never reached are not lost.
        while (inside_)
            WriteGroup(false);
        for (const std::string& name : optim_.referencedNames)
            if (!name.empty())
                output_.push_back("\tEXTRN\t" + name);
    }

private:
    void WriteLine(int i) {
        const std::string& raw = lines_[static_cast<size_t>(i)];
        const std::string_view normal = Normalised(i);
        const bool code = !normal.empty() && normal[0] != '$' && !raw.starts_with(';');
        const bool wasInside = inside_ != nullptr;
        if (!inside_)
            EnterFunctionAt(i);
        // A line of the function being written at its records' position is written from them: its
        // fields are not asked for.
        const bool fromRecords = wasInside && inside_ && i >= pending_;
        const LineFieldViews fields = code && !fromRecords ? SplitLineViews(normal) : LineFieldViews();
        if (!wasInside && DropsExtrn(fields, normal))
            return;
        if (inside_)
            WriteInside(i, raw, normal, fields, code);
        else if (InAnyRange(optim_.unoptimisedFunctions, i))
            output_.push_back(raw);
        else
            WriteOutside(i, raw, fields, code);
    }

    // The line as NormalizeLine leaves it; only meant for lines it keeps as code.
    std::string_view Normalised(int i) {
        const size_t at = static_cast<size_t>(i);
        if (loaded_) {
            const size_t start = at == 0 ? 0 : optim_.loadedLineEnds_[at - 1];
            return std::string_view(optim_.loadedLineTexts_).substr(start, optim_.loadedLineEnds_[at] - start);
        }
        NormalizeLine(lines_[at], normal_, false);
        return normal_;
    }

    void EnterFunctionAt(int i) {
        const auto& functions = optim_.functions;
        while (nextFunction_ < functions.size() && functions[nextFunction_]->lines.empty())
            ++nextFunction_;
        if (nextFunction_ >= functions.size() || functions[nextFunction_]->firstLine > i)
            return;
        inside_ = functions[nextFunction_++].get();
        nextLine_ = 0;
        pending_ = inside_->lines.front().sourcePosition;
        ResumeTextArea();
    }

    // Data the walk moved out of the text area must not take the code after it along: the
    // compiler's text area is taken up again before the next function (at its ".dbfunc", so
    // that its debug scope starts in the text area too).
    void ResumeTextArea() {
        if (!textArea_ || (!constOpen_ && !systabOpen_))
            return;
        output_.push_back(textAreaLine_);
        constOpen_ = false;
        systabOpen_ = false;
    }

    // An EXTRN of a name the code no longer refers to; a kept one takes its name off the list
    // of closing declarations.
    bool DropsExtrn(const LineFieldViews& fields, std::string_view normal) {
        if (fields.mnemonic != "EXTRN" || !fields.operand1.starts_with('_'))
            return false;
        auto& names = optim_.referencedNames;
        const auto found = std::ranges::find(names, fields.operand1);
        if (found != names.end()) {
            found->clear();
            return false;
        }
        if (showOriginal_)
            output_.push_back("\t\t\t\t\t;" + std::string(normal));
        return true;
    }

    void WriteInside(int i, const std::string& raw, std::string_view normal, const LineFieldViews& fields, bool code) {
        if (!code) {
            output_.push_back(raw);
            return;
        }
        if (i >= pending_) {
            // A group whose position was passed (a step placed a line out of order) is written
            // here rather than lost.
            while (inside_ && pending_ < i)
                WriteGroup(false);
            if (inside_ && pending_ == i)
                WriteGroup(true, raw, normal);
            return;
        }
        if (normal.starts_with(" .")) {
            output_.push_back(raw);
            return;
        }
        if (IsDeclarationOrData(fields.mnemonic)) {
            // Not code: the loader took it out of the function, and dropping it would lose a
            // declaration or a table the code jumps through.
            if (tableEntryAt_.contains(i)) {
                if (warnedTableIn_ != inside_)
                    optim_.reports.ReportAtPosition(false, i,
                                                    "jump table inside function " + inside_->name + " kept in place");
                warnedTableIn_ = inside_;
                WriteTableLine(i, raw);
            } else if (!DropsExtrn(fields, normal)) {
                output_.push_back(raw);
            }
            return;
        }
        if (showOriginal_)
            output_.push_back("\t\t\t\t\t;!" + raw);
    }

    // The function lines that stem from the pending position. own: the walk stands at that
    // position, so unchanged lines are written as the compiler's raw line.
    void WriteGroup(bool own, const std::string& raw = {}, std::string_view normal = {}) {
        const std::vector<Line>& lines = inside_->lines;
        if (lines[nextLine_].label)
            lastFunctionLabel_ = lines[nextLine_].label->name;
        const int position = pending_;
        // The compiler's line is written as it stood once at most, for the line still equal to it:
        // a line that only repeats the one before (two DECW made of one SXSP) is not the original.
        bool rawWritten = false;
        bool originalShown = false;
        while (nextLine_ < lines.size() && lines[nextLine_].sourcePosition == position) {
            const Line& line = lines[nextLine_++];
            if (own && !rawWritten && line.text == normal) {
                output_.push_back(raw);
                rawWritten = true;
                continue;
            }
            std::string text = Replaced(line.text, ' ', '\t');
            if (showOriginal_) {
                text += "\t\t;!";
                if (own && !originalShown)
                    text += raw;
                originalShown = true;
            }
            output_.push_back(std::move(text));
        }
        if (nextLine_ >= lines.size()) {
            inside_ = nullptr;
            pending_ = -1;
        } else {
            pending_ = lines[nextLine_].sourcePosition;
        }
    }

    void WriteOutside(int i, const std::string& raw, const LineFieldViews& fields, bool code) {
        bool dropped = false;
        if (code) {
            if (fields.mnemonic == ".area") {
                constOpen_ = false;
                systabOpen_ = false;
                textArea_ = fields.operand1.starts_with("text");
                if (textArea_)
                    textAreaLine_ = raw;
            } else if (fields.mnemonic == ".dbfunc") {
                ResumeTextArea();
            } else if (textArea_ && (fields.mnemonic == "DW" || fields.mnemonic == "DB")) {
                PlaceTextAreaData(i, fields);
            }
            if (LookupOpcode(fields.mnemonic) != OpNone) {
                // Within a loaded function's lines, an instruction the walk did not write was
                // removed or replaced by the optimised code.
                dropped = InAnyRange(optim_.functions, i);
                if (!dropped)
                    KeepStrayInstruction(i);
            } else if (!fields.label.empty() && fields.mnemonic.empty())
                dropped = (fields.label.starts_with('L') && !IsNamed(std::string(fields.label))) ||
                          fields.label == lastFunctionLabel_ || LabelsTableBelow(i, fields.label);
        }
        if (tableEntryAt_.contains(i)) {
            WriteTableLine(i, raw);
            return;
        }
        if (dropped) {
            if (showOriginal_)
                output_.push_back("\t\t\t\t;!" + raw);
            return;
        }
        if (!raw.empty())
            output_.push_back(raw);
    }

    // An instruction that no function holds (assembler text written at file scope, code without
    // a function scope) has no optimised copy: dropping it would delete code from the program.
    // It stays as written, in the area the compiler put it in.
    void KeepStrayInstruction(int i) {
        ResumeTextArea();
        if (!warnedStrayCode_)
            optim_.reports.ReportAtPosition(false, i, "instruction outside every function kept unchanged");
        warnedStrayCode_ = true;
    }

    // The next compiler line, or nothing after the last one.
    std::string_view NextLine(int i) const {
        const size_t next = static_cast<size_t>(i) + 1;
        return next < lines_.size() ? std::string_view(lines_[next]) : std::string_view();
    }

    void PlaceTextAreaData(int i, const LineFieldViews& fields) {
        const std::string_view label = fields.label;
        if (IsSystemTableName(label)) {
            if (label.starts_with(StartupTablePrefix) && LeadingNumber(label.substr(StartupTablePrefix.size())) == 0)
                optim_.reports.ReportWarning(-1, "Startup Table, priority not a number:" + std::string(label));
            const std::string_view next = NextLine(i);
            if (label.starts_with(StringTablePrefix) && next.starts_with("\tDW\tL"))
                optim_.MarkPooled(next.substr(4));
            if (!systabOpen_) {
                output_.push_back(SystabArea);
                systabOpen_ = true;
                constOpen_ = false;
            }
        } else if (!label.empty()) {
            systabOpen_ = false;
            if (!constOpen_) {
                output_.push_back(ConstArea);
                constOpen_ = true;
            }
        } else if (!constOpen_ && !systabOpen_) {
            output_.push_back(ConstArea);
            constOpen_ = true;
        }
        if (fields.mnemonic == "DW" && CompilerLabelNumber(fields.operand1, false) != 0) {
            // Without the mark after it (also at the end of the text) the string stays put.
            if (NextLine(i) == PoolableStringMark)
                optim_.MarkPooled(fields.operand1);
            else
                optim_.MarkLocked(fields.operand1);
        }
    }

    // A compiler label outside the functions is dropped unless code or a table still names it (code
    // the walk keeps outside every function jumps to its own labels there).
    bool IsNamed(const std::string& label) {
        if (!namedKnown_) {
            for (const auto& function : optim_.functions)
                for (const Line& line : function->lines)
                    if (!line.label)
                        named_.insert({line.operand1, line.operand2, line.operand3});
            for (const std::string& word : optim_.dataLines)
                named_.insert(word.substr(0, word.find_first_of("+-", 1)));
            // The functions lie in text order: one pointer walks their ranges along the lines.
            const auto& functions = optim_.functions;
            std::string normal;
            size_t f = 0;
            for (size_t i = 0; i < lines_.size(); ++i) {
                const int at = static_cast<int>(i);
                while (f < functions.size() && functions[f]->lastLine < at)
                    ++f;
                if (f < functions.size() && functions[f]->firstLine >= 0 && at >= functions[f]->firstLine)
                    continue;
                // Its own room: the walk's line is still being written while this runs.
                if (!NormalizeLine(lines_[i], normal, false))
                    continue;
                const LineFieldViews fields = SplitLineViews(normal);
                if (LookupOpcode(fields.mnemonic) != OpNone)
                    for (const std::string_view operand : {fields.operand1, fields.operand2, fields.operand3})
                        named_.emplace(operand);
            }
            namedKnown_ = true;
        }
        return named_.contains(label);
    }

    // The loader took a label on the line above a table as the table's own: it is written with
    // the table, wherever the table goes.
    bool LabelsTableBelow(int i, std::string_view label) const {
        const auto table = tableEntryAt_.find(i + 1);
        if (table == tableEntryAt_.end())
            return false;
        const std::string_view entry = optim_.dataLines[table->second];
        return entry.starts_with("START ") && entry.substr(6) == label;
    }

    // Every entry of the line's position, as one DW line: a line of several words stays one.
    void WriteTableLine(int i, const std::string& raw) {
        size_t k = tableEntryAt_.at(i);
        const auto& entries = optim_.dataLines;
        const auto& positions = optim_.dataLinePositions;
        std::string text;
        if (entries[k].starts_with("START")) {
            text = entries[k].substr(6);
            ++k;
        }
        if (k >= entries.size() || positions[k] != i) {
            output_.push_back(raw);
            return;
        }
        text += " DW " + entries[k];
        for (++k; k < entries.size() && positions[k] == i; ++k)
            text += "," + entries[k];
        const std::string blanks = Replaced(raw, '\t', ' ');
        if (text != blanks && showOriginal_)
            text += "\t\t\t;! " + blanks;
        output_.push_back(std::move(text));
    }

    COptim& optim_;
    const std::vector<std::string>& lines_;
    std::vector<std::string>& output_;
    const bool showOriginal_;
    const bool loaded_;
    std::unordered_map<int, size_t> tableEntryAt_;
    std::unordered_set<std::string> named_;
    // The walk's normalised line; its room serves every line.
    std::string normal_;
    bool namedKnown_ = false;
    size_t nextFunction_ = 0;
    Function* inside_ = nullptr;
    size_t nextLine_ = 0;
    int pending_ = -1;
    std::string lastFunctionLabel_;
    bool textArea_ = false;
    bool constOpen_ = false;
    bool systabOpen_ = false;
    std::string textAreaLine_;
    // The function whose jump table was reported last: one warning per function.
    const Function* warnedTableIn_ = nullptr;
    // One warning per file for instructions outside every function.
    bool warnedStrayCode_ = false;
};

void COptim::WriteOutput(const std::vector<std::string>& lines, std::vector<std::string>& output) {
    OutputWalk walk(*this, lines, output);
    walk.Run();
}

} // namespace qor
