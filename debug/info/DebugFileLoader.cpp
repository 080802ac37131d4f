// Reading the map and the ".dbg" debug file after a link, a project load or at the start of
// debugging. The loader walks the records once: it keeps the line database's source side, makes
// up the records the database wants in place of those it cannot take as they are (FILEPATH for
// a change of file, WYXNAME for a Wyx program, DEFGLOBAL for a register variable), counts the
// nesting the database does not, and stops at the tables that follow KYV or KYVLIST.
//
// A damaged file must neither flood the user with boxes nor pass unnoticed: every structural
// problem becomes one line "<file>(<line>): <text>", and the lines of one load are shown in one
// box at the end.
#include "buildsys/LineDatabase.h"
#include "common/Numbers.h"
#include "common/Paths.h"
#include "common/TextFileLines.h"
#include "common/TextHelpers.h"
#include "common/UnknownValue.h"
#include "debug/info/CBuild.h"
#include "debug/info/DebugInfoViewsIf.h"
#include "debug/info/DebugRecord.h"
#include "debug/info/ListingTableReaderIf.h"
#include "platform/Prompt.h"

#include <algorithm>
#include <functional>
#include <map>
#include <unordered_set>

namespace qor {

namespace {

// More lines than this in the box are counted, not listed.
constexpr size_t MaxListedWarnings = 30;

// The words a record needs before the loader or the database can use it; 0 for none.
int NeededWords(int code) {
    switch (code) {
    case DebugCode::File:
    case DebugCode::FuncEnd:
        return 2;
    case DebugCode::Func:
    case DebugCode::DefGlobal:
    case DebugCode::DefStatic:
    case DebugCode::DefLocal:
    case DebugCode::Line:
    case DebugCode::Struct:
    case DebugCode::Union:
    case DebugCode::Field:
    case DebugCode::WyxName:
        return 3;
    default:
        return 0;
    }
}

bool HasWords(const DebugRecord& record, int count) {
    for (int word = 2; word <= count; ++word) {
        if (!record.HasWord(word))
            return false;
    }
    return true;
}

// True when the record's numbers that the loader and the database use are numbers.
bool NumbersReadable(const DebugRecord& record) {
    switch (record.Code()) {
    case DebugCode::Line:
        return record.Word(2).front() >= '0' && record.Word(2).front() <= '9' && record.SecondNumber() != UnknownValue;
    case DebugCode::Func:
    case DebugCode::DefGlobal:
    case DebugCode::WyxName:
        return record.SecondNumber() != UnknownValue;
    case DebugCode::FuncEnd:
        return record.FirstNumber() != UnknownValue;
    default:
        return true;
    }
}

// The source a FILE record names, absolute: decoded, taken from the project folder when
// relative, a preprocessed ".i" file standing for its ".c" source. Empty for a file of the link
// folder itself (a name without a folder), which the debugger cannot place.
std::string RecordSourcePath(std::string_view raw, const std::string& projectFolder) {
    std::string name = DecodeFileRecordName(raw);
    if (name.find_first_of("\\/") == std::string::npos)
        return {};
    std::string path = PathMakeAbsolute(projectFolder, name);
    if (path.size() >= 2 && path.ends_with(".i"))
        path.back() = 'c';
    return path;
}

// The build writes absolute names, so in a project moved or copied since its build the records
// name the folder it was built in; a copy whose original still exists would otherwise be
// debugged against the original's files. That folder is the one most names share once the rest
// of each name is found under the project folder now (the longest rest that exists counts).
// Empty when no name outside the project folder is found in it, or when as many names lie in
// the project folder already: a project built where it lies keeps its outside includes even
// when one of them shares its name with a file of the project.
std::string BuiltProjectFolder(const std::vector<std::string_view>& text, const std::string& projectFolder) {
    std::unordered_set<std::string> seen;
    std::map<std::string, size_t> votes;
    size_t inPlace = 0;
    DebugRecord record;
    for (std::string_view line : text) {
        if (HasPrefixNoCase(line, "KYV"))
            break; // the records end here, as for the walk
        if (!HasPrefixNoCase(line, "FILE "))
            continue;
        record.Parse(line);
        if (!record.HasWord(2))
            continue;
        const std::string path = RecordSourcePath(record.Word(2), projectFolder);
        if (path.empty() || !seen.insert(path).second)
            continue;
        if (HasPrefixNoCase(path, projectFolder)) {
            ++inPlace;
            continue;
        }
        for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
            if (!ResolveExistingPath(projectFolder + path.substr(slash + 1)).empty()) {
                ++votes[path.substr(0, slash + 1)];
                break;
            }
        }
    }
    std::string best;
    size_t most = inPlace;
    for (const auto& [folder, count] : votes) {
        if (count > most) {
            best = folder;
            most = count;
        }
    }
    return best;
}

class DebugFileWalk {
public:
    DebugFileWalk(DebugInfo& info, LineDatabase& lines, const std::string& path, const std::string& projectFolder)
        : info_(info), lines_(lines), path_(path), projectFolder_(projectFolder) {}

    // Feeds the records up to the end, a KYV record or the tables behind a KYVLIST record
    // (read by the reader when there is one). The database's messages go to debugOutput with
    // the file and line of the record that caused them.
    void Run(const std::vector<std::string_view>& text, ListingTableReaderIf* reader,
             const std::function<void(const std::string&)>& debugOutput);

    std::vector<std::string> warnings;
    bool wyxPresent = false;

private:
    void Walk(const std::vector<std::string_view>& text, ListingTableReaderIf* reader);
    void Tables(const DebugRecord& record, const std::vector<std::string_view>& text, size_t first,
                ListingTableReaderIf* reader);
    void Warn(const std::string& text) { warnings.push_back(path_ + "(" + std::to_string(lineNumber_) + "): " + text); }
    void File(const DebugRecord& record);
    void Func(const DebugRecord& record);
    void FuncEnd(const DebugRecord& record);

    DebugInfo& info_;
    LineDatabase& lines_;
    const std::string& path_;
    const std::string& projectFolder_;
    // Where the project was built when that is not where it is now; see BuiltProjectFolder.
    std::string builtFolder_;
    size_t lineNumber_ = 0; // 1-based, for the messages
    bool seenRecord_ = false;

    std::string previousFile_;
    LineSourceFile* currentFile_ = nullptr;
    std::string previousFunction_;
    bool inFunction_ = false;
    bool inWyx_ = false;
    int blockDepth_ = 0;
};

void DebugFileWalk::File(const DebugRecord& record) {
    std::string path = RecordSourcePath(record.Word(2), projectFolder_);
    if (path.empty())
        return;
    if (!builtFolder_.empty() && HasPrefixNoCase(path, builtFolder_))
        path = projectFolder_ + path.substr(builtFolder_.size());
    std::string existing = ResolveExistingPath(path);
    if (!existing.empty())
        path = existing;
    currentFile_ = &lines_.FindOrAddFile(path, LineSourceFile::DebugFileKind);
    if (path != previousFile_) {
        previousFile_ = path;
        info_.ParseLine("FILEPATH " + path);
    }
}

void DebugFileWalk::Func(const DebugRecord& record) {
    if (inFunction_)
        Warn("WARNING: Missing FUNCEND for " + previousFunction_ + " in debug file");
    std::string_view name = record.Word(2);
    previousFunction_ = std::string(name);
    if (name.ends_with(':')) {
        name.remove_suffix(1);
        info_.ParseLine("WYXNAME " + std::string(name) + " " + std::string(record.Word(3)));
        inWyx_ = true;
        wyxPresent = true;
        return;
    }
    inFunction_ = true;
    if (blockDepth_ != 0) {
        Warn("WARNING: Missing BLOCKEND in debug file");
        blockDepth_ = 0;
    }
    info_.ParseRecord(record);
}

void DebugFileWalk::FuncEnd(const DebugRecord& record) {
    if (inWyx_) {
        inWyx_ = false;
    } else {
        if (!inFunction_)
            Warn("WARNING: FUNCEND without FUNC in debug file");
        inFunction_ = false;
        if (blockDepth_ != 0) {
            Warn("Warning: Missing BLOCKEND in debug file");
            blockDepth_ = 0;
        }
    }
    info_.ParseRecord(record);
}

void DebugFileWalk::Tables(const DebugRecord& record, const std::vector<std::string_view>& text, size_t first,
                           ListingTableReaderIf* reader) {
    if (!record.HasWord(4))
        return;
    uint32_t count = ParseHex(record.Word(2));
    uint32_t lastAddress = ParseHex(record.Word(3));
    uint32_t lastLine = ParseHex(record.Word(4));
    // Every pair takes at least one character, so a count beyond the characters that follow
    // cannot be read whatever the reader does.
    uint64_t characters = 0;
    for (size_t index = first; index < text.size(); ++index)
        characters += text[index].size();
    bool readable =
        count != UnknownValue && lastAddress != UnknownValue && lastLine != UnknownValue && count <= characters;
    if (!readable || (reader != nullptr && !reader->ReadLineTables(text, first, count, lastAddress, lastLine, lines_)))
        Warn("WARNING: Incompatible Debug Information, Please rebuild!");
}

void DebugFileWalk::Run(const std::vector<std::string_view>& text, ListingTableReaderIf* reader,
                        const std::function<void(const std::string&)>& debugOutput) {
    info_.SetMessageSink([this, &debugOutput](const std::string& message) {
        if (debugOutput)
            debugOutput(path_ + "(" + std::to_string(lineNumber_) + "): " + message);
    });
    builtFolder_ = BuiltProjectFolder(text, projectFolder_);
    Walk(text, reader);
    info_.SetMessageSink({});
}

void DebugFileWalk::Walk(const std::vector<std::string_view>& text, ListingTableReaderIf* reader) {
    DebugRecord record;
    for (size_t index = 0; index < text.size(); ++index) {
        lineNumber_ = index + 1;
        record.Parse(text[index]);
        int code = record.Code();
        if (code == DebugCode::None) {
            // The file's header lines carry no keyword; after the first record such a line is
            // damage.
            if (seenRecord_ && text[index].find_first_not_of(" \t") != std::string_view::npos)
                Warn("WARNING: Unknown record in debug file: " + record.Text());
            continue;
        }
        seenRecord_ = true;
        if (!HasWords(record, NeededWords(code)) || !NumbersReadable(record)) {
            Warn("WARNING: Incomplete record in debug file: " + record.Text());
            continue;
        }
        switch (code) {
        case DebugCode::Dir:
            Warn("DIR Parameter in DBG unexpected!");
            break;
        case DebugCode::File:
            File(record);
            break;
        case DebugCode::Func:
            Func(record);
            break;
        case DebugCode::FuncEnd:
            FuncEnd(record);
            break;
        case DebugCode::Block:
            if (!inFunction_)
                Warn("WARNING: Block outside Func in debug file");
            ++blockDepth_;
            info_.ParseRecord(record);
            break;
        case DebugCode::BlockEnd:
            if (!inFunction_)
                Warn("WARNING: Block end outside func in debug file");
            if (--blockDepth_ < 0)
                Warn("WARNING: Block end without matching block in debug file");
            info_.ParseRecord(record);
            break;
        case DebugCode::Line:
            if (!inWyx_ && currentFile_ != nullptr &&
                !currentFile_->AddLine(static_cast<int32_t>(record.SecondNumber()),
                                       static_cast<int32_t>(record.FirstNumber())))
                Warn("WARNING: Code address out of range in debug file: " + record.Text());
            info_.ParseRecord(record);
            break;
        case DebugCode::DefLocal:
            if (record.Word(2).starts_with('%')) {
                info_.ParseLine("DEFGLOBAL " + std::string(record.Word(2)) + " " +
                                HexToString(static_cast<uint32_t>(DecodeValue(record.Word(3)))) + " " +
                                std::string(record.Word(4)));
            } else {
                info_.ParseRecord(record);
            }
            break;
        case DebugCode::Kyv:
            return;
        case DebugCode::KyvList:
            Tables(record, text, index + 1, reader);
            return;
        default:
            info_.ParseRecord(record);
            break;
        }
    }
}

} // namespace

CBuild::CBuild(PromptIf& prompt, LineDatabase& lines) : prompt_(prompt), lines_(lines) {}

bool CBuild::LoadDebugFile(const DebugFileLocation& location) {
    lastError_.clear();
    if (!loaded_) {
        lines_.Clear();
        info_.Clear();
        wyxPresent_ = false;
    }
    // The base keeps the dot: "app.hex" gives "app." + "mp" / "dbg".
    const std::string& image = location.imagePath;
    std::string base = image.substr(0, image.size() >= 3 ? image.size() - 3 : 0);
    callStack_ = CallStackEntries();
    map_.Clear();
    if (!map_.Read(base + "mp", &lastError_))
        return false;
    callStack_.xcall = map_.XcallAddress();
    callStack_.xret = map_.XretAddress();
    callStack_.ptrFunc = map_.PtrFuncAddress();
    // XDATAPAGE is known to expressions as a constant of the program.
    info_.ParseLine("DEFGLOBAL XDATAPAGE " + HexString4(static_cast<uint32_t>(map_.XdataPage())) + " kS");

    if (loaded_) {
        wyxPresent_ = wyxPresent_ || !info_.WyxPrograms().empty();
    } else if (!ReadDebugFile(base + "dbg", location.projectFolder)) {
        return false;
    }
    RefillFunctionList();
    prompt_.SetStatusText("Ready");
    return true;
}

void CBuild::DiscardDebugInfo() {
    loaded_ = false;
    wyxPresent_ = false;
    lines_.Clear();
    info_.Clear();
    map_.Clear();
    callStack_ = CallStackEntries();
    functionList_.clear();
}

bool CBuild::ReadDebugFile(const std::string& path, const std::string& projectFolder) {
    TextFileLines text;
    if (!text.Load(path)) {
        info_.Clear();
        if (views_ != nullptr)
            views_->ResetInfoPage();
        lastError_ = "Cannot read debug file " + path;
        return false;
    }
    prompt_.SetStatusText("Loading browse info...");

    DebugFileWalk walk(info_, lines_, path, projectFolder);
    walk.Run(text.Lines(), listingReader_, debugOutput_);
    info_.FinishTypes();
    loaded_ = true;
    wyxPresent_ = wyxPresent_ || walk.wyxPresent;
    ShowWarnings(walk.warnings);
    return true;
}

void CBuild::ShowWarnings(const std::vector<std::string>& warnings) {
    if (warnings.empty())
        return;
    std::string text;
    size_t listed = std::min(warnings.size(), MaxListedWarnings);
    for (size_t i = 0; i < listed; ++i)
        text += (i == 0 ? "" : "\n") + warnings[i];
    if (warnings.size() > listed)
        text += "\n(" + std::to_string(warnings.size() - listed) + " more warnings)";
    prompt_.MessageBox(text, ApplicationTitle, PromptButtons::Ok, PromptIcon::Warning);
}

void CBuild::RefillFunctionList() {
    functionList_.clear();
    std::vector<std::string> selector;
    for (const auto& function : info_.Functions()) {
        FunctionListEntry entry;
        if (function->fileScope != nullptr && function->fileScope->file != nullptr)
            entry.fileName = function->fileScope->file->name;
        entry.name = function->name;
        entry.firstLine = function->lowLine;
        functionList_.push_back(entry);
        if (!entry.name.starts_with("__"))
            selector.push_back(entry.name);
    }
    if (views_ != nullptr) {
        views_->ReparseSymbolList();
        views_->ResetInfoPage();
        views_->FillFunctionSelector(selector, "main");
    }
}

} // namespace qor
