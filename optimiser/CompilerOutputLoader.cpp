// Splitting the compiler's text into functions. Declarations, jump tables and the frame
// comments are taken out of the text into the model; the code between a ".dbfunc" and its XRET
// becomes the function's line records. Everything else outside functions (areas, data) is not
// part of the model: the writer takes it from the compiler lines again.
#include "optimiser/COptim.h"

#include "optimiser/OpcodeProperties.h"
#include "optimiser/Opcodes.h"
#include "optimiser/OptimSinks.h"
#include "optimiser/ReferenceCollection.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

namespace {

struct FunctionHeader {
    std::string name;
    int returnKind = 1;
};

// The type text's first letter (after the "f" of a function type) tells what comes back in
// registers: nothing for void and structures, two words for longs, one for the rest.
int ReturnKindOf(std::string_view type) {
    if (type.empty())
        return 1;
    switch (type[0]) {
    case 'V':
        return 0;
    case 'L':
    case 'l':
        return 2;
    case 'S':
        return type.size() == 1 ? 1 : 0;
    default:
        return 1;
    }
}

// " .dbfunc SCOPE NAME LABEL TYPE..." (normalised).
FunctionHeader ParseFunctionHeader(std::string_view line) {
    constexpr size_t NameStart = 11; // " .dbfunc" and the scope letter with its blanks
    FunctionHeader header;
    std::string_view rest = line.size() > NameStart ? line.substr(NameStart) : std::string_view();
    const size_t nameEnd = rest.find(' ');
    header.name = "_" + std::string(rest.substr(0, nameEnd));
    if (nameEnd == std::string_view::npos)
        return header;
    rest = rest.substr(nameEnd + 1);
    const size_t labelEnd = rest.find(' ');
    if (labelEnd == std::string_view::npos)
        return header;
    const std::string_view type = rest.substr(labelEnd + 1);
    header.returnKind = ReturnKindOf(type.empty() ? type : type.substr(1));
    return header;
}

// "_table+4" names "_table".
std::string SymbolOfOperand(std::string_view operand) {
    return std::string(operand.substr(0, operand.find_first_of("+-", 1)));
}

// The words of a DW line: "DW L21,L22,L23" is a table of three entries. Only the third field
// holds commas; an empty second field is no word.
template <typename Add>
void ForEachTableWord(const LineFieldViews& fields, Add add) {
    add(fields.operand1);
    if (!fields.operand2.empty())
        add(fields.operand2);
    if (fields.operand3.empty())
        return;
    const std::string_view rest = fields.operand3;
    for (size_t start = 0;;) {
        const size_t comma = rest.find(',', start);
        add(rest.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos)
            return;
        start = comma + 1;
    }
}

// Line records the function's compiler lines from `from` on can make: one per line up to its XRET
// or the next function, so that the records are not moved as they come.
size_t RecordsAhead(const std::vector<std::string>& lines, size_t from) {
    size_t count = 0;
    for (size_t i = from; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.empty() || line[0] == ';')
            continue;
        ++count;
        // "XRET" or ".dbfunc" anywhere in the line. The lines are a few characters each: one pass
        // by hand looks for both first letters rather than two searches.
        const auto wordAt = [&line](size_t at, std::string_view word) {
            if (line.size() - at < word.size())
                return false;
            for (size_t k = 0; k < word.size(); ++k)
                if (line[at + k] != word[k])
                    return false;
            return true;
        };
        for (size_t at = 0; at < line.size(); ++at)
            if ((line[at] == 'X' && wordAt(at, "XRET")) || (line[at] == '.' && wordAt(at, ".dbfunc")))
                return count;
    }
    return count;
}

} // namespace

bool COptim::ReadDeclaration(const LineFieldViews& fields, int position, bool inFunction, const std::string& labelAbove,
                             int labelAboveAt, Function* open) {
    const std::string_view mnemonic = fields.mnemonic;
    if (mnemonic == "EXTRN" || mnemonic == "DS")
        return true;
    if (mnemonic == "PUBLIC") {
        const std::string name(fields.operand1);
        if (symbols)
            symbols->AddSymbol(name, moduleName, {}, false, {});
        AddDefinition(name);
        return true;
    }
    if (mnemonic == "DW") {
        if (fields.operand1.starts_with('L')) {
            const std::string_view label = !fields.label.empty() || inFunction || labelAboveAt != position - 1
                                               ? fields.label
                                               : std::string_view(labelAbove);
            if (!label.empty()) {
                dataLines.push_back("START " + std::string(label));
                dataLinePositions.push_back(position);
            }
            // Every word of the line is an entry: a case label a later word names is used.
            ForEachTableWord(fields, [&](std::string_view word) {
                dataLines.emplace_back(word);
                dataLinePositions.push_back(position);
            });
        } else if (fields.operand1.starts_with('_')) {
            const std::string name = SymbolOfOperand(fields.operand1);
            AddReference(name);
            if (symbols)
                symbols->AddSymbol(name, {}, moduleName, false, {});
        }
        return true;
    }
    if (mnemonic == "LOCAL") {
        int32_t offset = 0;
        if (open && EvalNumber(fields.operand2, offset)) {
            // Room for a typical frame at once: the frame comments come one by one.
            if (open->localNames.empty()) {
                open->localNames.reserve(8);
                open->localOffsets.reserve(8);
                open->localWritten.reserve(8);
                open->localRead.reserve(8);
            }
            open->localNames.emplace_back(fields.operand1);
            open->localOffsets.push_back(offset);
            open->localWritten.push_back(0);
            open->localRead.push_back(0);
        }
        return true;
    }
    return false;
}

void COptim::SplitFunctions(const std::vector<std::string>& lines) {
    bool pending = false;
    bool inFunction = false;
    int returnKind = 1;
    std::string pendingName;
    int runningSize = 0;
    std::unique_ptr<Function> open;

    // fields: the text's fields when the line is the whole compiler line, else null; opcode: then
    // the opcode of their mnemonic.
    auto addRecord = [&](std::string_view text, int position, const LineFieldViews* fields, int opcode) {
        Line& record = open->lines.emplace_back();
        record.text = text;
        record.sourcePosition = position;
        open->modified = true;
        if (fields)
            ParseLine(record, *fields, text.data(), opcode);
        else
            ParseLine(record);
    };

    // A label on a line of its own just before a table outside the functions: the table's label.
    std::string labelAbove;
    int labelAboveAt = -1;
    // A frame comment as a LOCAL line; its room serves every comment.
    std::string comment;
    loadedFrom_ = &lines;
    loadedLineTexts_.clear();
    loadedLineEnds_.clear();
    loadedLineEnds_.reserve(lines.size());
    // Room for every line at once: the normalised lines are no longer than the compiler's, so the
    // text never moves and the views of a line into it hold.
    size_t textSize = 0;
    for (const std::string& compilerLine : lines)
        textSize += compilerLine.size();
    loadedLineTexts_.reserve(textSize);
    reports.StartSourceLineMarks(lines);
    for (size_t i = 0; i < lines.size(); ++i) {
        const int position = static_cast<int>(i);
        // The normalised line: written straight into the writer's copy, whose room serves every
        // line. The writer reads comments as they stand, without turning frame comments into LOCAL
        // lines: those are kept apart.
        bool code = false;
        std::string_view line;
        if (lines[i].starts_with(';')) {
            code = NormalizeLine(lines[i], comment, true);
            line = comment;
        } else {
            const size_t start = loadedLineTexts_.size();
            code = NormalizeLineAppending(lines[i], loadedLineTexts_, true);
            line = std::string_view(loadedLineTexts_).substr(start);
        }
        loadedLineEnds_.push_back(loadedLineTexts_.size());
        if (!code)
            continue;
        const LineFieldViews fields = SplitLineViews(line);
        const std::string_view mnemonic = fields.mnemonic;
        if (mnemonic == ".dbline")
            reports.NoteSourceLineMark(position, fields.operand1);
        // No declaration or data word is an instruction: those lines are told apart first.
        const int opcode = LookupOpcode(mnemonic);
        if (opcode == OpNone && ReadDeclaration(fields, position, inFunction, labelAbove, labelAboveAt, open.get()))
            continue;
        // A directive; most lines are none, which two characters tell.
        if (line.size() > 1 && line[0] == ' ' && line[1] == '.') {
            if (line.starts_with(" .dbfunc")) {
                if (inFunction)
                    PassThroughOpenFunction(std::move(open));
                const FunctionHeader header = ParseFunctionHeader(line);
                pending = true;
                inFunction = false;
                pendingName = header.name;
                returnKind = header.returnKind;
                open = std::make_unique<Function>();
                current = open.get();
            }
            continue;
        }
        if (pending) {
            open->name = pendingName;
            open->returnKind = returnKind;
            open->firstLine = position;
            open->lines.reserve(RecordsAhead(lines, i));
            pending = false;
            inFunction = true;
            runningSize = 0;
        }
        if (!inFunction) {
            if (!fields.label.empty() && mnemonic.empty()) {
                labelAbove = fields.label;
                labelAboveAt = position;
            }
            continue;
        }
        // A label that shares its line with an instruction gets a line of its own, so that
        // neither is lost when the line is rebuilt.
        if (!fields.label.empty() && !mnemonic.empty()) {
            addRecord(fields.label, position, nullptr, OpNone);
            addRecord(std::string_view(line).substr(fields.label.size()), position, nullptr, OpNone);
        } else {
            addRecord(line, position, &fields, opcode);
        }
        // The size of the line as the compiler wrote it (before SBI became ADI).
        runningSize += InstructionSize(opcode, fields.operand1, fields.operand2);
        open->lastLine = position;
        if (mnemonic == "XRET") {
            open->originalSize = runningSize;
            functionNames.insert(open->name);
            functions.push_back(std::move(open));
            inFunction = false;
            current = nullptr;
        }
    }
    if (inFunction)
        PassThroughOpenFunction(std::move(open));
    current = nullptr;
}

void COptim::PassThroughOpenFunction(std::unique_ptr<Function> function) {
    current = function.get();
    function->originalSize = function->Size();
    // At its last line: the place where the XRET was due.
    reports.ReportWarning(static_cast<int>(function->lines.size()) - 1,
                          "function " + function->name + " not optimised: no XRET");
    // Written back as it stands, its code still needs the names it calls declared.
    qor::CollectReferences(*function, functionNames, symbols, moduleName, services);
    unoptimisedFunctions.push_back(std::move(function));
    current = nullptr;
}

} // namespace qor
