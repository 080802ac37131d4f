// The build-wide optimiser state: preparing a build, the symbol records of libraries and object
// files, the wrapper objects the link needs, and the reports.
#include "optimiser/CProjectOptim.h"

#include "buildsys/BuildDefines.h"
#include "buildsys/BuildExpression.h"
#include "common/LineListFiles.h"
#include "common/TextHelpers.h"
#include "optimiser/BuildLineIf.h"

#include <algorithm>
#include <set>

namespace qor {

namespace {

// Any non-empty definer makes AddSymbol record a definition, so this text marks a name as defined
// without a file behind it. SelectLibraryModules then looks for no wrapper for it, and a module
// that defines such a name with a leading underscore gets the duplicate warning.
constexpr const char* ReservedDefiner = "<reserved>";
constexpr const char* TraceFifoName = "___trace_fifo";
// The marker of files the build made from a library for a moment; never shown to the user.
constexpr std::string_view TemporaryMark = "___tmp___";

std::string WithoutTemporaryMark(std::string text) {
    // The search resumes at the cut itself, so marks that follow each other directly all go:
    // "a___tmp___.a" becomes "a.a".
    for (size_t at = text.find(TemporaryMark); at != std::string::npos; at = text.find(TemporaryMark, at))
        text.erase(at, TemporaryMark.size());
    return text;
}

// A wrapper of a temporary library copy refers to what it wraps; that is no use of the name.
bool IsTemporaryWrapperSource(std::string_view referrer) {
    const size_t at = referrer.find("___tmp___.a");
    // The second search starts at the first hit, so the order counts: "x___tmp___.a:f_XW.s"
    // matches, "f_XW.s" alone does not.
    return at != std::string_view::npos && referrer.find("_XW.s", at) != std::string_view::npos;
}

// "S name type" with a type beginning with "Def".
bool DefinesName(std::string_view line, std::string_view name) {
    if (!line.starts_with("S ") || line.substr(2, name.size()) != name)
        return false;
    // The comparison above proved the line long enough for this cut. The blank in " Def" keeps a
    // longer name from matching: for "_foo", the line "S _foobar Def0" leaves "bar Def0" and is
    // refused.
    const std::string_view rest = line.substr(2 + name.size());
    return rest.starts_with(" Def");
}

// Compares whole items, so "ab" is not found in "abc,d". An empty list holds nothing, not even an
// empty item.
bool InCommaList(std::string_view list, std::string_view item) {
    while (!list.empty()) {
        const size_t comma = list.find(',');
        if (list.substr(0, comma) == item)
            return true;
        if (comma == std::string_view::npos)
            break;
        list.remove_prefix(comma + 1);
    }
    return false;
}

} // namespace

const std::vector<std::string>& CProjectOptim::ReservedNames() {
    static const std::vector<std::string> names = {
        "__heap_start",  "__dp0h",        "__xsph",       "_nil",       "__intram_size",  "__xspl",
        "__text_start",  "__text_end",    "__data_start", "__data_end", "__iram_start",   "__iram_end",
        "__fixd_start",  "__fixd_end",    "__fixi_start", "__fixi_end", "__txth_start",   "__txth_end",
        "__idata_start", "__idata_end",   "__bss_start",  "__bss_end",  "__data24_start", "__data24_page",
        "__data24_base", "FASTDATASTART",
    };
    return names;
}

void CProjectOptim::PrepareBuild(OptimBuildInputs inputs) {
    // Must come first, as all the steps below read the build's settings from inputs_.
    inputs_ = std::move(inputs);
    reports_.reset();
    // Without both a log and an error flag there is no reporter, and ReportError and ReportWarning
    // then drop what they are given.
    if (inputs_.log && inputs_.errorFlag)
        reports_ = std::make_unique<OptimBuildLogReports>(*inputs_.log, *inputs_.errorFlag);
    options.PrepareForBuild(inputs_.targetFlags);
    if (reports_)
        reports_->SetDisableWarnings(options.disableWarnings != 0);
    table_.Clear();
    wrappers_.clear();
    neededObjects_.clear();
    lines_.clear();
    modulesLoaded_ = true;
    wholeProgram_ = false;
    lastModule_.clear();
    variantMatched_ = false;
    for (const std::string& name : ReservedNames())
        AddSymbol(name, ReservedDefiner, {}, false, {});
    // With trace on, the name stays undefined here, so a reference to it can still bring in a
    // wrapper object that defines it.
    if (!inputs_.traceActive)
        AddSymbol(TraceFifoName, ReservedDefiner, {}, false, {});
}

void CProjectOptim::ParseLibraries() {
    if (inputs_.buildLines)
        inputs_.buildLines->UpdateBuildLine("Parsing libraries...", false);
    // An empty name differs from that of any module SelectVariant is asked about, so the first one
    // starts with variantMatched_ reset.
    lastModule_.clear();
    // One file is read once, however often the list names it ("libckyv.a" in the configuration's
    // libraries as well): read again, its modules would match their variants a second time.
    std::set<std::string> read;
    const auto readOnce = [this, &read](const std::string& name) {
        const std::string path = ResolveFile(name);
        // A name that resolves to nothing still goes to ReadLibrary, which reports it as not
        // found.
        if (path.empty() || read.insert(path).second)
            ReadLibrary(name);
    };
    readOnce("libckyv.a");
    for (const std::string& library : inputs_.libraries)
        readOnce(library);
    readOnce("libcrtkyv.a");
}

std::string CProjectOptim::ResolveFile(const std::string& name) const {
    std::string path = inputs_.expand ? inputs_.expand(name) : name;
    if (PathIsAbsolute(path)) {
        FileStatus status;
        path = PathToFileSystem(path);
        // An absolute name is not looked for anywhere else: when it is missing or a folder, the
        // result is empty.
        return GetFileStatus(path, status) && status.kind != FileStatus::Kind::Folder ? path : std::string();
    }
    const PathContext context{inputs_.expand, inputs_.projectFolder};
    if (FindFileInDirectories(inputs_.libraryFolders, path, nullptr, context))
        return path;
    // Objects of the project are named relative to its folder.
    return FindFileInDirectory(inputs_.projectFolder, path, nullptr, context) ? path : std::string();
}

bool CProjectOptim::LoadLines(const std::string& path) {
    // An empty path fails without touching lines_, so callers clear it first; otherwise the
    // previous file's lines would remain.
    return !path.empty() && ReadTextFileLines(path, lines_);
}

bool CProjectOptim::ReadLibrary(const std::string& name) {
    lines_.clear();
    if (!LoadLines(ResolveFile(name))) {
        ReportError(name, -1, "File not found", false);
        return false;
    }
    if (lines_.empty()) {
        ReportWarning(name, -1, "Empty library file", false);
        return false;
    }
    size_t at = 0;
    // Only lines beginning with a dot may precede the first ".start"; any other line there ends
    // the skip and the file is rejected below.
    while (at < lines_.size() && lines_[at].starts_with('.') && lines_[at] != ".start")
        ++at;
    if (at >= lines_.size() || lines_[at] != ".start") {
        ReportError(name, -1, "Invalid library file format", false);
        return false;
    }
    // ReadModule leaves the position at or after the module's first line, so every round moves
    // forward.
    while (at < lines_.size()) {
        if (lines_[at] != ".start") {
            ++at;
            continue;
        }
        size_t position = at + 1;
        ReadModule(name, {}, position);
        at = std::max(position, at + 1);
    }
    return true;
}

// The match state covers a run of modules with the same name, so the variants of one module must
// stand together, with "<default>" last. For conditions worth 0 and 1 followed by "<default>", the
// first is skipped, the second taken and the default skipped. A second condition that holds is
// reported as an error but still taken.
bool CProjectOptim::SelectVariant(const std::string& reported, const std::string& module, const std::string& variant) {
    if (module != lastModule_) {
        variantMatched_ = false;
        lastModule_ = module;
    }
    if (StrEqualNoCase(variant, "<default>")) {
        if (variantMatched_)
            return false;
    } else {
        // Stands in when the build hands over no symbols, so the expression can still be
        // evaluated.
        static const BuildDefines noSymbols;
        int32_t value = 0;
        const BuildDefines& symbols = inputs_.defines ? *inputs_.defines : noSymbols;
        // The evaluator's own message is swallowed; the error below names the module instead. A
        // failed expression leaves variantMatched_ as it was.
        if (!EvaluateBuildExpression(variant, value, symbols, [](const std::string&) {})) {
            ReportError(reported, -1, "Error parsing Variant Expression " + module, false);
            return false;
        }
        if (value == 0)
            return false;
    }
    if (variantMatched_)
        ReportError(reported, -1, "Matching multiple Variants " + module, false);
    variantMatched_ = true;
    return true;
}

void CProjectOptim::ReadModule(const std::string& library, const std::string& file, size_t& position) {
    std::string reported = library.empty() ? file : library + ":";
    if (position >= lines_.size()) {
        ReportError(reported, -1, "Passed end of file", false);
        return;
    }
    if (!lines_[position].starts_with("XH")) {
        ReportError(reported, -1, "Invalid object format", false);
        return;
    }
    // Passes the "XH" line and the one after it, to reach the line with the module's name.
    position += 2;
    if (position >= lines_.size()) {
        ReportError(reported, -1, "Passed end of file", false);
        return;
    }
    const std::string& moduleLine = lines_[position];
    // The clamp keeps substr from throwing on a line shorter than two characters; the module name
    // is then empty.
    const std::string_view rest = std::string_view(moduleLine).substr(std::min<size_t>(2, moduleLine.size()));
    const size_t blank = rest.find(' ');
    const std::string module(rest.substr(0, blank));
    if (!library.empty())
        reported += module;
    // Text after the name is the variant condition: "M foo X=1" gives module "foo" and variant
    // "X=1". A module without one is taken unconditionally. When refused, position stays on this
    // line and ReadLibrary walks on to the next ".start".
    if (blank != std::string_view::npos && !module.empty() &&
        !SelectVariant(reported, module, std::string(rest.substr(blank + 1))))
        return;

    std::string area;
    for (; position < lines_.size(); ++position) {
        const std::string_view line = lines_[position];
        // Symbol records are read only up to the first "T" line; any that come later are not
        // entered.
        if (line == ".end" || line.starts_with('T'))
            break;
        if (line.size() < 2 || line[1] != ' ')
            continue;
        if (line[0] == 'A') {
            // The area holds for the definitions that follow, until the next "A" record. Without a
            // second blank the count is huge and substr takes the rest of the line.
            area = line.substr(2, line.find(' ', 2) - 2);
        } else if (line[0] == 'S') {
            const size_t nameEnd = line.find(' ', 2);
            if (nameEnd == std::string_view::npos)
                continue;
            const std::string name(line.substr(2, nameEnd - 2));
            // Any type not beginning with "Def" counts as a reference.
            if (line.substr(nameEnd + 1).starts_with("Def"))
                AddSymbol(name, reported, {}, false, area);
            else
                AddSymbol(name, {}, reported, !library.empty(), {});
        }
    }
}

void CProjectOptim::LoadProjectObject(const std::string& path) {
    lines_.clear();
    const std::string found = ResolveFile(path);
    if (!LoadLines(found)) {
        ReportError(path, -1, "File not found", false);
        return;
    }
    // The assembler writes the wrapper object beside the object under this very name; most
    // objects have none, and a look for another spelling would read the whole output folder
    // for each of them.
    const std::string companion = PathWithoutExtension(found) + "_XW.o";
    FileStatus companionStatus;
    // The wrapper's lines are only stored; its symbols stay out of the table. Entered there, they
    // would make the names look defined, and SelectLibraryModules would never pick the wrapper.
    if (WrapperModule wrapper{companion, {}};
        GetFileStatus(PathToFileSystem(companion), companionStatus) && ReadTextFileLines(companion, wrapper.lines))
        wrappers_.push_back(std::move(wrapper));
    size_t position = 0;
    ReadModule({}, PathMakeRelative(found, inputs_.projectFolder, inputs_.expand), position);
    // This is the line after "XH", which ReadModule passes over. The path is added as the caller
    // gave it, not as resolved.
    if (lines_.size() > 1 && lines_[1].find("linkfirst") != std::string::npos && inputs_.linkFirst)
        inputs_.linkFirst->push_back(path);
}

std::string CProjectOptim::ShownFile(const std::string& file) const {
    return WithoutTemporaryMark(PathMakeRelative(file, inputs_.projectFolder, inputs_.expand));
}

void CProjectOptim::AddSymbol(const std::string& name, const std::string& definer, const std::string& referrer,
                              bool libraryFlag, const std::string& area) {
    LibrarySymbol& entry = table_.Enter(name);
    if (!definer.empty()) {
        // Only names with a leading underscore are checked, and the same definer may repeat
        // itself. The later definer replaces the earlier: "_f" from a.o and then b.o warns at b.o
        // and ends up owned by b.o.
        if (!entry.definer.empty() && name.starts_with('_') && entry.definer != definer)
            ReportWarning(ShownFile(definer), -1,
                          "'" + name + "': Symbol already defined by '" + ShownFile(entry.definer) + "'", false);
        entry.definer = definer;
        if (!area.empty())
            entry.area = area;
    }
    if (!referrer.empty()) {
        if (IsTemporaryWrapperSource(referrer))
            return;
        ++entry.referenceCount;
        // The count grows with each reference while the list keeps distinct base names: two
        // references from one file give a count of 2 and one entry. fromLibrary follows the latest
        // reference.
        const std::string base = PathBaseName(referrer);
        if (!InCommaList(entry.referrers, base))
            entry.referrers += (entry.referrers.empty() ? "" : ",") + base;
        entry.fromLibrary = libraryFlag;
    }
}

void CProjectOptim::SelectLibraryModules() {
    // After an error wholeProgram_ stays false, so HasWholeProgram does not vouch for an
    // incomplete table.
    if (inputs_.errorFlag && *inputs_.errorFlag)
        return;
    wholeProgram_ = true;
    for (const LibrarySymbol& entry : table_.Entries()) {
        if (entry.referenceCount <= 0 || !entry.definer.empty())
            continue;
        for (const WrapperModule& wrapper : wrappers_) {
            // The search ends at the first "T" line, the same limit ReadModule keeps.
            const auto end = std::find_if(wrapper.lines.begin(), wrapper.lines.end(),
                                          [](const std::string& line) { return line.starts_with('T'); });
            const bool defines = std::any_of(wrapper.lines.begin(), end, [&entry](const std::string& line) {
                return DefinesName(line, entry.name);
            });
            if (!defines)
                continue;
            // One wrapper may define several missing names, yet it must be listed once.
            if (std::find(neededObjects_.begin(), neededObjects_.end(), wrapper.path) == neededObjects_.end())
                neededObjects_.push_back(wrapper.path);
            break;
        }
    }
}

void CProjectOptim::FreeModules() {
    // A repeated call does nothing. The options, inputs and reporter are kept, so errors can still
    // be reported afterwards.
    if (!modulesLoaded_)
        return;
    table_.Clear();
    wrappers_.clear();
    neededObjects_.clear();
    lines_.clear();
    modulesLoaded_ = false;
    wholeProgram_ = false;
}

void CProjectOptim::ReportError(const std::string& file, int line, const std::string& text, bool sourceFile) {
    if (reports_)
        reports_->ReportError(file, line, text, sourceFile);
}

void CProjectOptim::ReportWarning(const std::string& file, int line, const std::string& text, bool sourceFile) {
    if (reports_)
        reports_->ReportWarning(file, line, text, sourceFile);
}

} // namespace qor
