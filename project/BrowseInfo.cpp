// The text form of the browse-information file.
#include "project/BrowseInfo.h"

#include "common/Numbers.h"
#include "common/TextHelpers.h"

namespace qor {
namespace {

// None doubles as the answer for an unknown name, on which ParseBrowseInfo stops.
enum class Section {
    None,
    Target,
    Windows,
    Build,
    Breakpoints,
    Watch,
    Xdata,
    Report,
    File,
    Symbols,
    SourceLines,
    Addresses,
    UnlistedAddresses,
    UnlistedLines,
    End
};

// Section names compare exactly: case matters.
Section SectionOf(std::string_view line) {
    // The whole line has to match, brackets included, so "[END] " with a trailing space is
    // unknown.
    static const std::pair<std::string_view, Section> names[] = {
        {"[TARGET]", Section::Target},         {"[WINDOWS]", Section::Windows},
        {"[BUILD]", Section::Build},           {"[BREAKPOINTS]", Section::Breakpoints},
        {"[WATCH]", Section::Watch},           {"[XDATA]", Section::Xdata},
        {"[REPORT]", Section::Report},         {"[FILE]", Section::File},
        {"[SYMBOLS]", Section::Symbols},       {"[SRCLINES]", Section::SourceLines},
        {"[ADDR]", Section::Addresses},        {"[EXIP]", Section::UnlistedAddresses},
        {"[EXLINES]", Section::UnlistedLines}, {"[END]", Section::End},
    };
    for (const auto& [name, section] : names)
        if (line == name)
            return section;
    return Section::None;
}

int32_t NextNumber(std::string_view line, int& pos) {
    return NextSemicolonValue(line, pos, UnknownValueSigned);
}

// Numbers up to the first empty item.
std::vector<int32_t> NumberList(std::string_view line) {
    // "10;20;;30" gives 10 and 20: the empty item ends the list and the 30 is not reached.
    std::vector<int32_t> numbers;
    int pos = 0;
    for (std::string item = NextSemicolonItem(line, pos); !item.empty(); item = NextSemicolonItem(line, pos))
        numbers.push_back(DecodeValue(item));
    return numbers;
}

// Walks the lines once, forward only. Sections are told from content by the first character alone,
// so the parser can read to the end of a section without knowing how many lines it has.
class LineCursor {
public:
    explicit LineCursor(const std::vector<std::string_view>& lines) : lines_(lines) {}
    // An empty line counts as content, not as a section or an end. FormatBrowseInfo relies on this
    // when it writes an empty target or an empty number list as a blank line.
    bool AtSection() const { return next_ < lines_.size() && !lines_[next_].empty() && lines_[next_][0] == '['; }
    bool AtContent() const { return next_ < lines_.size() && !AtSection(); }
    // Does no range check: call it only after AtSection or AtContent has returned true.
    std::string_view Take() { return lines_[next_++]; }
    // The one line of a section; empty when the next line begins a section or there is none.
    std::string_view TakeOne() { return AtContent() ? Take() : std::string_view(); }

private:
    // Held by reference, so the caller's vector has to outlive the cursor.
    const std::vector<std::string_view>& lines_;
    size_t next_ = 0;
};

void AppendLine(std::string& out, std::string_view line) {
    out += line;
    out += "\r\n";
}

// Each number is followed by its own ';', so 1 and 2 give "1;2;" and an empty list gives an empty
// text. NumberList reads both forms back.
std::string NumberListText(const std::vector<int32_t>& numbers) {
    std::string text;
    for (int32_t number : numbers)
        text += IntToString(number) + ";";
    return text;
}

std::string Join(const std::vector<std::string>& items) {
    return JoinStrings(items, ";");
}

} // namespace

// One pass over the sections, with module pointing at the module that the latest [FILE] line
// added. The record copies its texts into strings of its own, so the lines need not outlive the
// call.
BrowseInfo ParseBrowseInfo(const std::vector<std::string_view>& lines) {
    BrowseInfo info;
    LineCursor cursor(lines);
    BrowseModule* module = nullptr;
    // Each case has to leave the cursor on the next section line. A line left over, such as a
    // second line under [TARGET], ends the loop, and the record is returned with complete still
    // false.
    while (cursor.AtSection()) {
        const Section section = SectionOf(cursor.Take());
        switch (section) {
        case Section::None:
            return info;
        case Section::End:
            info.complete = true;
            return info;
        case Section::Target:
            info.target = cursor.TakeOne();
            break;
        case Section::Windows:
            while (cursor.AtContent()) {
                const std::string_view line = cursor.Take();
                int pos = 0;
                BrowseWindow window;
                window.file = NextSemicolonItem(line, pos);
                window.selectionStart = NextNumber(line, pos);
                window.selectionEnd = NextNumber(line, pos);
                window.firstVisibleLine = NextNumber(line, pos);
                info.windows.push_back(std::move(window));
            }
            break;
        case Section::Build:
            while (cursor.AtContent())
                info.buildOutput.emplace_back(cursor.Take());
            break;
        case Section::Breakpoints:
            while (cursor.AtContent()) {
                const std::string_view line = cursor.Take();
                int pos = 0;
                BrowseBreakpoint breakpoint;
                breakpoint.address = NextNumber(line, pos);
                breakpoint.listingLine = NextNumber(line, pos);
                info.breakpoints.push_back(breakpoint);
            }
            break;
        case Section::Watch:
            while (cursor.AtContent()) {
                const std::string_view line = cursor.Take();
                int pos = 0;
                BrowseWatch watch;
                watch.list = NextNumber(line, pos);
                // The rest of the line is taken whole, not as an item, so an expression may itself
                // contain ';': "1;a;b" gives list 1 and the expression "a;b".
                watch.expression = line.substr(static_cast<size_t>(pos));
                info.watches.push_back(std::move(watch));
            }
            break;
        case Section::Xdata:
            info.xdataSymbol = cursor.TakeOne();
            break;
        case Section::Report: {
            const std::string_view line = cursor.TakeOne();
            int pos = 0;
            // Without a [REPORT] section the figures keep their zeros; with a line that is too
            // short the remaining ones become the unknown value.
            for (int32_t& figure : info.layout)
                figure = NextNumber(line, pos);
            break;
        }
        case Section::File: {
            if (!cursor.AtContent()) {
                // A [FILE] without its line drops the current module, so that the symbols and line
                // maps that follow are not added to the module before it.
                module = nullptr;
                break;
            }
            const std::string_view line = cursor.Take();
            int pos = 0;
            // The reference and the pointer kept from it stay valid only until the next
            // emplace_back into modules. That happens only here, where module is set anew straight
            // afterwards.
            BrowseModule& added = info.modules.emplace_back();
            added.source = NextSemicolonItem(line, pos);
            added.firstLineIndex = NextNumber(line, pos);
            added.value = NextNumber(line, pos);
            // Only 1 means true; a missing number or any other value reads as false.
            added.wyx = NextNumber(line, pos) == 1;
            added.wyxProgram = NextSemicolonItem(line, pos);
            added.wyxImageAddress = NextNumber(line, pos);
            added.wyxImageSize = NextNumber(line, pos);
            added.caseSensitive = NextNumber(line, pos) == 1;
            module = &added;
            break;
        }
        case Section::Symbols:
            while (cursor.AtContent()) {
                const std::string_view line = cursor.Take();
                // Without a module the lines are still taken one by one, because the cursor has to
                // reach the next section.
                if (!module)
                    continue;
                int pos = 0;
                ProgramSymbol symbol;
                symbol.name = NextSemicolonItem(line, pos);
                symbol.value = NextNumber(line, pos);
                // The flags travel as a signed number: 0xFFFFFFFF is written as -1 and this cast
                // turns it back into 0xFFFFFFFF.
                symbol.flags = static_cast<uint32_t>(NextNumber(line, pos));
                symbol.extra = NextNumber(line, pos);
                module->symbols.push_back(std::move(symbol));
            }
            break;
        case Section::SourceLines:
        case Section::Addresses:
        case Section::UnlistedAddresses:
        case Section::UnlistedLines: {
            // Read before the module check, so that the line is consumed even when there is no
            // module to take it.
            std::vector<int32_t> numbers = NumberList(cursor.TakeOne());
            if (!module)
                break;
            std::vector<int32_t>& target = section == Section::SourceLines         ? module->sourceLines
                                           : section == Section::Addresses         ? module->addresses
                                           : section == Section::UnlistedAddresses ? module->unlistedAddresses
                                                                                   : module->unlistedLines;
            // A repeated section replaces the earlier list of the module, whereas repeated
            // [SYMBOLS] sections add up.
            target = std::move(numbers);
            break;
        }
        }
    }
    return info;
}

// Writes the sections in the form ParseBrowseInfo expects. The order matters within a module:
// [FILE] has to come before its symbols and line maps, since the reader adds those to the latest
// [FILE]. The complete flag is not consulted; "[END]" is written in any case.
std::string FormatBrowseInfo(const BrowseInfo& info) {
    std::string out;
    AppendLine(out, "[TARGET]");
    // Written even when the target is empty: the reader takes the blank line as the section's one
    // line.
    AppendLine(out, info.target);
    AppendLine(out, "[WINDOWS]");
    for (const BrowseWindow& window : info.windows)
        AppendLine(out, Join({window.file, IntToString(window.selectionStart), IntToString(window.selectionEnd),
                              IntToString(window.firstVisibleLine)}));
    AppendLine(out, "[BUILD]");
    for (const std::string& line : info.buildOutput)
        AppendLine(out, line);
    AppendLine(out, "[BREAKPOINTS]");
    for (const BrowseBreakpoint& breakpoint : info.breakpoints)
        AppendLine(out, Join({IntToString(breakpoint.address), IntToString(breakpoint.listingLine)}));
    AppendLine(out, "[WATCH]");
    for (const BrowseWatch& watch : info.watches)
        if (!watch.expression.empty())
            AppendLine(out, IntToString(watch.list) + ";" + watch.expression);
    // The section is left out when there is no symbol, and reading then leaves xdataSymbol empty,
    // which means none.
    if (!info.xdataSymbol.empty()) {
        AppendLine(out, "[XDATA]");
        AppendLine(out, info.xdataSymbol);
    }
    AppendLine(out, "[REPORT]");
    AppendLine(out, NumberListText(std::vector<int32_t>(info.layout.begin(), info.layout.end())));
    for (const BrowseModule& module : info.modules) {
        AppendLine(out, "[FILE]");
        AppendLine(out, Join({module.source, IntToString(module.firstLineIndex), IntToString(module.value),
                              module.wyx ? "1" : "0", module.wyxProgram, IntToString(module.wyxImageAddress),
                              IntToString(module.wyxImageSize), module.caseSensitive ? "1" : "0"}));
        AppendLine(out, "[SYMBOLS]");
        for (const ProgramSymbol& symbol : module.symbols)
            AppendLine(out, Join({symbol.name, IntToString(symbol.value),
                                  IntToString(static_cast<int32_t>(symbol.flags)), IntToString(symbol.extra)}));
        AppendLine(out, "[SRCLINES]");
        AppendLine(out, NumberListText(module.sourceLines));
        AppendLine(out, "[ADDR]");
        AppendLine(out, NumberListText(module.addresses));
        AppendLine(out, "[EXIP]");
        AppendLine(out, NumberListText(module.unlistedAddresses));
        AppendLine(out, "[EXLINES]");
        AppendLine(out, NumberListText(module.unlistedLines));
    }
    // Has to stay last: the reader returns on it and ignores whatever follows.
    AppendLine(out, "[END]");
    return out;
}

} // namespace qor
