// Structured comments: ";!" lines with keywords ("Function: ...") and free text, collected into
// the documentation model. A block of documentation lines ends at the first code line or plain
// comment, and what it opened is attached to its group then.
#include "tools/docs/CommentDocParser.h"

#include "common/TextHelpers.h"

#include <algorithm>

namespace qor {
namespace {

// Turns the lines of one source or listing into records of the model. Run hands each line to
// ParseLine, which sends lines starting with ';' to ParseCommentLine and the others to
// ParseStructureBody or ExamineCodeLine. Documentation text goes on to ParseDocumentationText,
// which appends it to the list target_ points at or lets RunKeyword open a record and redirect
// target_. Functions and types stay open outside the model until AttachOpenDeclarations moves them
// into a group, so Run calls it once more after the last line.
constexpr char ListingMarkEscape = '\x1B';

std::string_view SkipBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    return text;
}

std::string_view TrimRightBlanks(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The value up to its first blank (or, without one, its first tab), and what follows that
// character.
void SplitNameAtBlank(std::string_view value, std::string& name, std::string& rest) {
    // A blank wins even over an earlier tab: "A\tB C" gives the name "A\tB" and the rest "C",
    // where SplitFirstWord would give "A" and "B C".
    size_t at = value.find(' ');
    if (at == std::string_view::npos)
        at = value.find('\t');
    name = value.substr(0, at);
    rest = at == std::string_view::npos ? std::string() : std::string(value.substr(at + 1));
}

// The first word and the rest after blanks.
void SplitFirstWord(std::string_view value, std::string& word, std::string& rest) {
    const size_t end = value.find_first_of(" \t");
    word = value.substr(0, end);
    rest = end == std::string_view::npos ? std::string() : std::string(SkipBlanks(value.substr(end)));
}

} // namespace

CommentDocParser::CommentDocParser(DocModel& model, const CommentParseRequest& request,
                                   std::vector<std::string>& messages)
    : model_(model), request_(request), messages_(messages) {}

bool CommentDocParser::Run() {
    if (!request_.enabled || !request_.lines)
        return true;
    // A path that was parsed before, compared ignoring case, is skipped and counts as success, so
    // its records are not collected twice.
    for (const SourceFileDoc& known : model_.sourceFiles)
        if (known.parsed && StrEqualNoCase(known.path, request_.file))
            return true;
    SourceFileDoc added;
    added.path = request_.file;
    const size_t slash = request_.file.find_last_of("/\\");
    added.baseName = slash == std::string::npos ? request_.file : request_.file.substr(slash + 1);
    added.parsed = true;
    model_.sourceFiles.push_front(std::move(added));
    // The address stays good because a deque does not move its elements when others are added at
    // either end.
    sourceFile_ = &model_.sourceFiles.front();

    file_ = request_.file;
    cMode_ = request_.autoDocument ? 1 : 0;
    lineNumber_ = 1;
    for (const std::string& line : *request_.lines) {
        ParseLine(line);
        ++lineNumber_;
    }

    // The last block may have no comment line after it to trigger CloseBlock, so what it opened is
    // attached here, before the functions are matched.
    AttachOpenDeclarations();
    model_.parsed = true;
    MatchAsmFunctions();
    if (request_.autoDocument)
        AddAsmStubs();
    // A warning does not stop the parse, but it makes the result false although the model has been
    // filled.
    return messages_.empty();
}

void CommentDocParser::ParseLine(std::string_view line) {
    lineWarned_ = false;
    std::string text(line.substr(0, DocLineLimit));
    if (line.size() > DocLineLimit) {
        Warn("Line cut after " + std::to_string(DocLineLimit) + " characters");
        // Keeps CutValue from reporting a second cut for the same line.
        lineWarned_ = true;
    }

    // A summary line ends one module of a listing. The open function is attached only if a group
    // is current; otherwise it stays open and goes to the default group when the block closes.
    // This is also where insertParent_ is reset, so later DefGroup lines define top-level groups
    // again.
    if (cMode_ != 0 && IsModuleEnd(text)) {
        if (openFunction_ && currentGroup_) {
            openFunction_->group = currentGroup_;
            currentGroup_->functions.push_back(std::move(openFunction_));
        }
        currentGroup_ = nullptr;
        imageGroup_ = nullptr;
        insertParent_ = nullptr;
    }
    // The marker has to go before the columns are skipped, so that its text is not taken for part
    // of the line and its file and line number hold for warnings about this line.
    ReadListingMarker(text);

    std::string_view rest(text);
    // Each skipped column ends at a tab. A line with too few tabs becomes empty, which counts as a
    // code line and ends the block.
    for (int column = 0; column < request_.skipColumns; ++column) {
        const size_t tab = rest.find('\t');
        rest = tab == std::string_view::npos ? std::string_view() : rest.substr(tab + 1);
    }

    if (!rest.empty() && rest.front() == ';') {
        ParseCommentLine(rest);
        return;
    }
    // The block is only marked as ended. CloseBlock waits for the next comment line, so the code
    // lines in between still find the open function and target_, which ParseStructureBody needs
    // for its comments.
    blockEnded_ = true;
    if (openStructure_)
        ParseStructureBody(rest);
    else
        ExamineCodeLine(rest);
}

// Both words must occur, in this order, on a line starting with '!': "! 0 error(s), 2 warning(s)"
// matches.
bool CommentDocParser::IsModuleEnd(std::string_view text) const {
    if (text.empty() || text.front() != '!')
        return false;
    const size_t errors = text.find("error(s)");
    return errors != std::string_view::npos && text.find("warning(s)", errors) != std::string_view::npos;
}

void CommentDocParser::ReadListingMarker(std::string& text) {
    const size_t marker = text.find(std::string{';', ListingMarkEscape});
    if (marker == std::string::npos)
        return;
    const std::string items = text.substr(marker + 2);
    text.resize(marker);
    size_t pos = 0;
    // Reads a quoted string at pos and moves past it; on failure pos stays where it was. A null
    // `out` skips the string.
    auto quoted = [&](std::string* out) {
        if (pos >= items.size() || items[pos] != '"')
            return false;
        const size_t close = items.find('"', pos + 1);
        if (close == std::string::npos)
            return false;
        if (out)
            *out = items.substr(pos + 1, close - pos - 1);
        pos = close + 1;
        return true;
    };
    while (pos < items.size()) {
        const char item = items[pos++];
        if (item == 'D' || item == 'I' || item == 'M')
            continue;
        if (item == 'E') {
            if (!quoted(nullptr))
                return;
        } else if (item == 'F') {
            std::string name;
            if (!quoted(&name))
                return;
            file_ = name;
        } else if (item == 'S' || item == 'X') {
            if (pos >= items.size() || items[pos] != '(')
                return;
            const size_t close = items.find(')', pos);
            if (close == std::string::npos)
                return;
            const std::string digits = items.substr(pos + 1, close - pos - 1);
            // At most nine digits, so the value fits a 32-bit int and std::stoi cannot throw.
            if (digits.empty() || digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), IsAsciiDigit))
                return;
            lineNumber_ = std::stoi(digits);
            pos = close + 1;
        } else {
            return;
        }
    }
}

void CommentDocParser::ParseCommentLine(std::string_view text) {
    if (cMode_ == 4 || cMode_ == 5)
        cMode_ = 6;
    if (cMode_ == 6)
        FindCPrototypes(text);

    // Closes the previous block before this line is read, so that its keywords start with no open
    // function, type or group.
    if (blockEnded_) {
        CloseBlock();
        blockEnded_ = false;
    }

    std::string_view body;
    bool documentation = false;
    if (text.size() >= 2 && text[1] == '!') {
        body = text.substr(2);
        documentation = true;
    } else if (text.size() >= 2 && text[1] == ' ') {
        // Documentation can also follow other text in a comment. Only the first ';' after the
        // start is tested for ";!", then the first '/' for "//!": in "; int n; //!Brief: x" the
        // ';' is followed by a blank, so the slashes decide and the body is "Brief: x".
        const size_t semicolon = text.find(';', 1);
        const size_t slash = text.find('/', 1);
        if (semicolon != std::string_view::npos && semicolon + 1 < text.size() && text[semicolon + 1] == '!') {
            body = text.substr(semicolon + 2);
            documentation = true;
        } else if (slash != std::string_view::npos && text.substr(slash, 3) == "//!") {
            body = text.substr(slash + 3);
            documentation = true;
        }
    }
    if (!documentation) {
        // A plain comment ends the block just as a code line does; the closing again waits for the
        // next comment line.
        blockEnded_ = true;
        return;
    }
    cMode_ = 1;
    ParseDocumentationText(body);
}

void CommentDocParser::ParseDocumentationText(std::string_view body) {
    // Taken before the indent is measured, so a code line keeps its own leading blanks and is not
    // searched for a keyword. Without a target it is dropped.
    if (body.size() >= 2 && body[0] == '`' && body[1] == '\t') {
        if (target_)
            target_->push_back(DocCodeLineMark + CutValue(body.substr(2)));
        return;
    }
    size_t indent = 0;
    // The unsigned comparison keeps bytes above 0x7F as text; as signed char they would be
    // negative and be skipped like blanks.
    while (indent < body.size() && static_cast<unsigned char>(body[indent]) < '!')
        ++indent;
    const std::string text = CutValue(body.substr(indent));
    if (text.empty()) {
        AppendToTarget(std::string());
        return;
    }
    // Indented text is never a keyword, so a keyword has to follow the '!' directly: ";! Brief: x"
    // is free text. Four leading characters become one tab, so an indent of 5 gives one tab and an
    // indent of 3 gives none.
    if (indent > 0) {
        AppendToTarget(std::string(indent / 4, '\t') + text);
        return;
    }
    const size_t colon = text.find(':');
    // A blank before the colon makes the line ordinary prose: "see also: x" is text, while "Note:
    // x" is looked up as a keyword.
    if (colon == std::string::npos || text.find_first_of(" \t") < colon) {
        AppendToTarget(text);
        return;
    }
    const std::string word = text.substr(0, colon);
    const CommentKeyword keyword = LookupCommentKeyword(word);
    if (keyword == CommentKeyword::None) {
        if ((model_.globalFlags & 1) == 0)
            Warn("Invalid Token " + word);
        // An unknown word before a colon may just be prose, so the line is kept as text even when
        // it is warned about.
        AppendToTarget(text);
        return;
    }
    std::string_view value = SkipBlanks(std::string_view(text).substr(colon + 1));
    if (!value.empty() && value.front() == '$')
        value.remove_prefix(1);
    // Cleared before the keyword runs because RunKeyword may destroy the open function or type
    // whose list target_ points into. It also means that free text after a keyword that sets no
    // target, such as Alias or Function, is dropped.
    target_ = nullptr;
    RunKeyword(keyword, word, std::string(value));
}

void CommentDocParser::RunKeyword(CommentKeyword keyword, std::string_view word, const std::string& value) {
    // Sets the target even for an empty value, so a keyword alone on its line still collects the
    // lines below it.
    auto appendNonEmpty = [&](DocLines& lines) {
        if (!value.empty())
            lines.push_back(value);
        target_ = &lines;
    };
    switch (keyword) {
    case CommentKeyword::None:
        break;
    case CommentKeyword::Headerfile:
        // One leading '$' was already removed from the value, so "x.inc" and "$x.inc" are both
        // listed as "$x.inc".
        model_.AddHeaderFile("$" + value);
        break;
    case CommentKeyword::DocumentTitle:
        model_.title = value;
        break;
    case CommentKeyword::Section: {
        SectionDoc& section = model_.sections.emplace_back();
        SplitFirstWord(value, section.name, section.title);
        target_ = &section.lines;
        break;
    }
    case CommentKeyword::DefGroup: {
        std::string name, title;
        SplitFirstWord(value, name, title);
        // Only this one list is searched, with exact case, so the same name may be defined again
        // under another parent. Group, in contrast, searches the whole tree ignoring case.
        std::vector<std::unique_ptr<GroupDoc>>& list = insertParent_ ? insertParent_->subgroups : model_.groups;
        GroupDoc* group = nullptr;
        for (const std::unique_ptr<GroupDoc>& known : list)
            if (known->name == name) {
                group = known.get();
                break;
            }
        if (group) {
            // The first title stays; the lines that follow are still added to the existing
            // description.
            if (group->title != title)
                Warn("Incompatible redefinition of group " + name);
        } else {
            auto added = std::make_unique<GroupDoc>();
            added->name = name;
            added->title = title;
            added->parent = currentGroup_;
            group = added.get();
            list.push_back(std::move(added));
        }
        // Defining a group makes it the one for Image but not the current one; functions go into
        // it only after a Group line.
        imageGroup_ = group;
        target_ = &group->description;
        break;
    }
    case CommentKeyword::Image:
        if (imageGroup_)
            imageGroup_->image = value;
        else
            Warn("No Group for Image " + value);
        break;
    case CommentKeyword::Group: {
        std::string name, rest;
        SplitFirstWord(value, name, rest);
        GroupDoc* group = model_.FindGroup(name);
        // A group made on demand goes to the top level without a title, wherever insertParent_
        // points.
        if (!group && request_.createGroups) {
            auto added = std::make_unique<GroupDoc>();
            added->name = name;
            group = added.get();
            model_.groups.push_back(std::move(added));
            imageGroup_ = group;
        }
        if (!group) {
            Warn("Group not found: " + value);
            break;
        }
        // The two differ in lifetime: CloseBlock clears currentGroup_, while insertParent_ lasts
        // beyond the block, so DefGroup lines in later blocks still nest under this group until
        // another Group line or the end of the module.
        currentGroup_ = group;
        insertParent_ = group;
        target_ = &group->description;
        break;
    }
    case CommentKeyword::Function:
        if (value.empty())
            Warn("Missing function name!");
        else
            OpenFunction().prototype = value;
        break;
    case CommentKeyword::Alias:
        if (openFunction_ && !value.empty())
            openFunction_->aliases.push_back(value);
        break;
    case CommentKeyword::Param: {
        FunctionDoc& function = OpenFunction();
        // A value starts a new parameter; an empty one continues the last. Adding to the deque
        // leaves the line lists of earlier parameters in place.
        if (!value.empty())
            function.params.emplace_back().lines.push_back(value);
        if (!function.params.empty())
            target_ = &function.params.back().lines;
        break;
    }
    case CommentKeyword::Output:
        appendNonEmpty(OpenFunction().output);
        break;
    case CommentKeyword::Brief:
        // An open type takes the brief text before any function does. Unlike the other text
        // keywords, Brief keeps an empty value as a line.
        if (openType_) {
            openType_->description.push_back(value);
            target_ = &openType_->description;
        } else {
            FunctionDoc& function = OpenFunction();
            function.brief.push_back(value);
            target_ = &function.brief;
        }
        break;
    case CommentKeyword::Example:
        appendNonEmpty(OpenFunction().example);
        break;
    case CommentKeyword::Short:
        appendNonEmpty(OpenFunction().shortLines);
        break;
    case CommentKeyword::Note:
        appendNonEmpty(OpenFunction().note);
        break;
    case CommentKeyword::Plain:
        appendNonEmpty(OpenFunction().plain);
        break;
    case CommentKeyword::Changes:
        sourceFile_->changes.push_back(value);
        break;
    case CommentKeyword::Structure: {
        if (openStructure_)
            Warn("Unterminated Structure: " + value);
        auto entry = std::make_unique<StructureEntry>();
        if (!value.empty())
            entry->comments.push_back(value);
        // The model owns the entry through unique_ptr, so this pointer survives the move below and
        // any growth of the list. While it is set, ParseLine sends code lines to
        // ParseStructureBody.
        openStructure_ = entry.get();
        target_ = &entry->comments;
        model_.declarations.push_back(std::move(entry));
        break;
    }
    case CommentKeyword::Typedef:
        break;
    case CommentKeyword::Copy:
        if (!value.empty())
            model_.declarations.push_back(std::make_unique<CopyEntry>(value));
        break;
    case CommentKeyword::Define:
        // Keeps the text from "#define" on and drops what stands before it. Without an open
        // function the line has no effect.
        if (const size_t at = value.find("#define"); at != std::string::npos && openFunction_)
            openFunction_->define = value.substr(at);
        break;
    case CommentKeyword::Flags:
        if (openFunction_)
            ParseFlagWords(value, FlagWordSet::Function, openFunction_->flags);
        break;
    case CommentKeyword::Documentation: {
        auto entry = std::make_unique<DocumentationEntry>();
        SplitNameAtBlank(value, entry->name, entry->title);
        // Without a name the entry is discarded and target_ stays null, so the text below it is
        // dropped as well.
        if (!entry->name.empty()) {
            target_ = &entry->lines;
            model_.declarations.push_back(std::move(entry));
        }
        break;
    }
    case CommentKeyword::StructDef:
    case CommentKeyword::EnumDef:
        // A type is attached only when its block ends, so a second definition in the same block
        // discards the first with all its elements.
        if (openType_) {
            Warn("Unterminated Structure/Enumeration: " + value);
            openType_.reset();
        }
        if (value.empty()) {
            Warn("Missing Structure/Enumeration name!");
        } else {
            openType_ = std::make_unique<TypeDoc>();
            openType_->kind = keyword == CommentKeyword::StructDef ? DocTypeKind::Structure : DocTypeKind::Enumeration;
            openType_->name = value;
        }
        break;
    case CommentKeyword::StructPtr:
        if (value.empty())
            break;
        if (!openType_)
            Warn("Not within Structure/Enumeration!");
        else if (!openType_->pointerName.empty())
            Warn("Pointer type already set!");
        else
            openType_->pointerName = value;
        break;
    case CommentKeyword::StructElem:
    case CommentKeyword::EnumElem: {
        if (value.empty())
            break;
        const DocTypeKind wanted =
            keyword == CommentKeyword::StructElem ? DocTypeKind::Structure : DocTypeKind::Enumeration;
        if (!openType_) {
            Warn("Not within Structure/Enumeration!");
            break;
        }
        if (openType_->kind != wanted) {
            Warn("Structure/Enumeration Element mismatch!");
            break;
        }
        // A structure element keeps its whole value as the name. An enumeration element is split:
        // "RED 1 first" gives the name "RED" and the line "1 first".
        ElementDoc& element = openType_->elements.emplace_back();
        if (wanted == DocTypeKind::Structure) {
            element.name = value;
        } else {
            std::string blanks = value;
            std::replace(blanks.begin(), blanks.end(), '\t', ' ');
            std::string rest;
            SplitFirstWord(blanks, element.name, rest);
            if (!rest.empty())
                element.lines.push_back(rest);
        }
        target_ = &element.lines;
        break;
    }
    case CommentKeyword::Symbol: {
        // Replaces a function still open in this block, which is lost. "Symbol: Foo value 3" gives
        // the prototype "Foo" and the output line "value 3"; the lines below go to brief.
        openFunction_ = std::make_unique<FunctionDoc>();
        openFunction_->flags = DocFunctionSymbol;
        std::string rest;
        SplitNameAtBlank(value, openFunction_->prototype, rest);
        if (!rest.empty())
            openFunction_->output.push_back(rest);
        target_ = &openFunction_->brief;
        break;
    }
    case CommentKeyword::GlobalFlags:
        ParseFlagWords(value, FlagWordSet::Global, model_.globalFlags);
        break;
    case CommentKeyword::NoAsm:
    case CommentKeyword::Macro:
        Warn("Unhandled Token " + (openFunction_ ? openFunction_->prototype : std::string(word)));
        break;
    }
}

// Reads one line between the Structure keyword and structend. "WORD size,0 ; // bytes" becomes a
// member of type "WORD" named "size", with "0" after the comma and the comment "bytes". Lines with
// ';' in their first column do not come here; ParseLine treats them as comment lines.
void CommentDocParser::ParseStructureBody(std::string_view line) {
    if (line.size() >= 2 && line[0] == '$' && line[1] == '\t')
        line.remove_prefix(2);
    std::string text = CutValue(SkipBlanks(line));
    std::replace(text.begin(), text.end(), '\t', ' ');

    std::string comment;
    std::string_view code(text);
    if (const size_t semicolon = text.find(';'); semicolon != std::string::npos) {
        std::string_view after = std::string_view(text).substr(semicolon + 1);
        while (!after.empty() && (after.front() == ' ' || after.substr(0, 2) == "//"))
            after.remove_prefix(after.front() == ' ' ? 1 : 2);
        comment = after;
        code = code.substr(0, semicolon);
    }
    code = TrimRightBlanks(code);
    std::string word, rest;
    SplitFirstWord(code, word, rest);
    StructureEntry& entry = *openStructure_;

    // A line with only a comment continues the last member's comments, or the structure's own
    // before the first member.
    if (word.empty()) {
        if (!comment.empty())
            AppendToTarget(comment);
        return;
    }
    if (StrEqualNoCase(word, "structdef")) {
        if (rest.empty())
            Warn("Missing Structure Name");
        else if (!entry.name.empty())
            Warn("Structure already has a Name: " + entry.name);
        else
            entry.name = rest;
        if (!comment.empty())
            entry.comments.push_back(comment);
        return;
    }
    if (StrEqualNoCase(word, "structend")) {
        // The entry is in the model already; clearing the pointer just sends code lines to
        // ExamineCodeLine again.
        openStructure_ = nullptr;
        target_ = nullptr;
        return;
    }
    if (entry.name.empty()) {
        Warn("Missing Structure Name");
        // The placeholder also keeps the warning from repeating for each further member.
        entry.name = "Unknown";
    }
    if (rest.empty()) {
        Warn("Missing Argument in Structure " + entry.name);
        return;
    }
    StructMember& member = entry.members.emplace_back();
    member.type = word;
    const size_t comma = rest.find(',');
    member.name = TrimRightBlanks(std::string_view(rest).substr(0, comma));
    if (comma != std::string::npos)
        member.afterComma = SkipBlanks(std::string_view(rest).substr(comma + 1));
    if (!comment.empty())
        member.comments.push_back(comment);
    target_ = &member.comments;
}

// Attaching comes first because it reads currentGroup_. An open structure is left alone, since its
// body may span several blocks.
void CommentDocParser::CloseBlock() {
    AttachOpenDeclarations();
    currentGroup_ = nullptr;
    imageGroup_ = nullptr;
    target_ = nullptr;
}

// Creates the record on demand, so Brief, Param and the like may come before the Function line of
// their block.
FunctionDoc& CommentDocParser::OpenFunction() {
    if (!openFunction_)
        openFunction_ = std::make_unique<FunctionDoc>();
    return *openFunction_;
}

void CommentDocParser::AttachOpenDeclarations() {
    // Returns early so that a block without declarations does not create the default group.
    if (!openType_ && !openFunction_)
        return;
    // The group is chosen when the block ends, so a Group line also applies to a function or type
    // that stands above it. Moving the unique_ptr leaves the record at its address, and the
    // emptied pointer makes a second call harmless.
    GroupDoc& group = currentGroup_ ? *currentGroup_ : model_.EnsureDefaultGroup();
    if (openType_) {
        openType_->group = &group;
        group.types.push_back(std::move(openType_));
    }
    if (openFunction_) {
        openFunction_->group = &group;
        group.functions.push_back(std::move(openFunction_));
    }
}

void CommentDocParser::AppendToTarget(const std::string& text) {
    if (target_)
        target_->push_back(text);
}

void CommentDocParser::Warn(const std::string& text) {
    messages_.push_back("!W " + file_ + "(" + std::to_string(lineNumber_) + "): CommentDoc: " + text);
}

// Limits a value to DocValueLimit characters and warns at most once per line, however many values
// are cut.
std::string CommentDocParser::CutValue(std::string_view text) {
    if (text.size() <= DocValueLimit)
        return std::string(text);
    if (!lineWarned_) {
        lineWarned_ = true;
        Warn("Text cut after " + std::to_string(DocValueLimit) + " characters");
    }
    return std::string(text.substr(0, DocValueLimit));
}

} // namespace qor
