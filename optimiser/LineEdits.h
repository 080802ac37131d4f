// The edits of the current function's lines every step makes: parsing a text into label, opcode
// and operands, composing the text again, emptying a line, and inserting instructions and labels.
// Each keeps the indexes of the function up to date with it: the open scope's jump index, the
// labels' lines and the region records, and the marks of what the load analysis must walk again.
#pragma once

#include "optimiser/LineText.h"

#include <string>
#include <vector>

namespace qor {

struct Function;
struct Line;
struct PendingLine;
class JumpLandingCache;
class RegionMap;

class LineEdits {
public:
    // function: the optimiser's pointer to the current function, followed as it changes.
    LineEdits(Function* const& function, JumpLandingCache& landings, RegionMap& regions)
        : function_(function), landings_(landings), regions_(regions) {}
    LineEdits(const LineEdits&) = delete;
    LineEdits& operator=(const LineEdits&) = delete;

    // Label, opcode and operands again from the line's text, then the text rebuilt from them;
    // true when the text names an instruction the opcode table does not know.
    bool ParseLine(Line& line);
    // The same for a text already cut into fields: views into the text at cutFrom, which reads as
    // the line's own text.
    bool ParseLine(Line& line, const LineFieldViews& fields, const char* cutFrom);
    // The same with the opcode of the fields' mnemonic already looked up (any value for a label).
    bool ParseLine(Line& line, const LineFieldViews& fields, const char* cutFrom, int opcode);
    // The text composed again from label, opcode and operands (and split again).
    void RebuildLine(Line& line);
    // Removes a line the way every step does: no label, no instruction, empty text.
    void EmptyLine(Line& line);
    // Inserts before index and moves index past the new line.
    void InsertInstruction(int& index, int opcode, const std::string& operand1, const std::string& operand2,
                           bool isProtected);
    // The line InsertInstruction would insert before index, not yet inserted.
    Line MakeInstruction(int index, int opcode, const std::string& operand1, const std::string& operand2,
                         bool isProtected);
    // The collected lines, in the order of their `before`, inserted.
    void InsertLines(std::vector<PendingLine>& pending);
    // A label line inserted before index; index moves past it.
    void InsertLabel(int& index, const std::string& name);

private:
    // The line is about to change: what the load analysis knows of it no longer holds.
    void NoteChange(const Line& line);
    void TakeLabel(Line& line, const std::string& name);
    void ReadOperands(Line& line, int opcode);
    // splitOfText: the line's fields were cut from its text as it stands.
    void Rebuild(Line& line, bool splitOfText);
    // True when the text changed. fields: the composed mnemonic and operands (SplitFinds tells
    // whether a split of the text finds the same).
    bool ComposeInstruction(Line& line, LineFieldViews& fields);

    Function* const& function_;
    JumpLandingCache& landings_;
    RegionMap& regions_;
};

} // namespace qor
