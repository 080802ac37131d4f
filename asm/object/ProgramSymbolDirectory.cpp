// Filling and querying the program symbol directory.
#include "asm/object/ProgramSymbolDirectory.h"

#include "common/Paths.h"
#include "common/TextHelpers.h"

#include <algorithm>
#include <iterator>

namespace qor {
namespace {

// Source names match when spelt alike, or when they differ in case only and name one file.
bool SameSource(std::string_view a, std::string_view b) {
    // The cheap tests come first, so IsSameFile runs only for names that already match apart from
    // case.
    return a == b || (StrEqualNoCase(a, b) && IsSameFile(a, b));
}

} // namespace

// A program has a body for nearly every module: six words, the line table's tail holding the flags.
static_assert(sizeof(ProgramModule) <= 6 * sizeof(void*));

// The accessors hand out references to these three when a module has no rare part, so a reader
// needs no test for a missing one.
const std::string ProgramModule::NoName;
const std::vector<ProgramSymbol> ProgramModule::NoSymbols;
const ModuleLineTable ProgramModule::NoLines;

// For a module that reads a window this is the bare body of its file, whose own line table is
// empty; ListedLines gives the lines in either case.
const ProgramModule* ProgramModuleRef::Module() const {
    if (!*this)
        return nullptr;
    return &directory_->BodyOf(directory_->modules_[static_cast<size_t>(index_)]);
}

int32_t ProgramModuleRef::FirstLineIndex() const {
    if (!Module())
        return 0;
    return directory_->modules_[static_cast<size_t>(index_)].firstLineIndex;
}

bool ProgramModuleRef::HoldsLine(int32_t lineIndex) const {
    return *this && directory_->Holds(directory_->modules_[static_cast<size_t>(index_)], lineIndex);
}

// The result is built in the caller's place: it cannot be copied, and for a window it points at
// its own member table.
ModuleListedLines ProgramModuleRef::ListedLines() const {
    if (!*this)
        return ModuleListedLines(ProgramModule::NoLines);
    return directory_->ListedOf(directory_->modules_[static_cast<size_t>(index_)]);
}

// Reached when no body is cached or the count of sharings has moved on. OwnBody may add a copy and
// point the module at it, so the cached pointer and the count are renewed together here.
ProgramModule* ProgramModuleRef::FindOwn() {
    if (!*this)
        return nullptr;
    own_ = &directory_->OwnBody(index_);
    sharings_ = directory_->sharings_;
    return own_;
}

// The keys are the other way round from AddListedLine: address first, then source line. Asking for
// the rare part makes it, and a module that has one is neither merged with an earlier module nor
// turned into a window.
bool ProgramModuleRef::AddAddressLine(bool allowDuplicate, int32_t address, int32_t sourceLine) {
    ProgramModule* module = Own();
    return module && module->MadeRare().unlistedLines.Add(allowDuplicate, address, sourceLine);
}

bool ProgramModuleRef::SetLineAddress(int32_t sourceLine, int32_t address) {
    ProgramModule* module = Own();
    return module && module->listedLines.SetSecondKey(sourceLine, address);
}

// The name is stored as given. FindSymbol folds only the text it looks for when the module is not
// case sensitive, so the caller passes such names in upper case. Equal names are all kept, and a
// search takes the first.
bool ProgramModuleRef::AddSymbol(std::string_view name, int32_t value, uint32_t flags, int32_t extra) {
    // The name is tested before Own is called, so a refused symbol does not make a module give up
    // a body it shares.
    ProgramModule* module = name.empty() ? nullptr : Own();
    if (!module)
        return false;
    std::vector<ProgramSymbol>& symbols = module->MadeRare().symbols;
    // Most modules are include files of a few names each: a first block sized for a large module
    // cost every one of thousands of them kilobytes that it never used.
    if (symbols.size() == symbols.capacity())
        symbols.reserve(symbols.empty() ? 8 : symbols.capacity() * 2);
    symbols.push_back(ProgramSymbol{std::string(name), value, flags, extra});
    return true;
}

bool ProgramModuleRef::SetWyxImage(int32_t address, int32_t size) {
    ProgramModule* module = Own();
    if (!module)
        return false;
    ProgramModule::Rare& rare = module->MadeRare();
    rare.wyxImageAddress = address;
    rare.wyxImageSize = size;
    return true;
}

ProgramModuleRef ProgramSymbolDirectory::AddModule(std::string_view sourceName, int32_t firstLineIndex,
                                                   int32_t reservedWord, bool caseSensitive, bool isWyx,
                                                   std::string_view wyxProgramName, int32_t wyxImageAddress,
                                                   int32_t wyxImageSize) {
    if (sourceName.empty())
        return {};
    // The module added before is complete only now. This must run before the new body and entry
    // are added, as it works on the last entry of modules_ and may take away the last body.
    ShareListedLines();
    ProgramModule& body = bodies_.emplace_back();
    body.sourceName_ = SharedName(sourceName);
    // All listed lines go to the directory's one store, which is what lets a later window be no
    // more than a small record referring to it.
    body.listedLines.ShareStore(listedRecords_);
    body.caseSensitive = caseSensitive;
    body.wyx = isWyx;
    // These are the values the accessors give without a rare part, so a module with word 0, no
    // program name and -1 for both image values does without one and can still share its body.
    if (reservedWord != 0 || !wyxProgramName.empty() || wyxImageAddress != -1 || wyxImageSize != -1) {
        ProgramModule::Rare& rare = body.MadeRare();
        rare.reservedWord = reservedWord;
        rare.wyxProgramName = SharedName(wyxProgramName);
        rare.wyxImageAddress = wyxImageAddress;
        rare.wyxImageSize = wyxImageSize;
    }
    modules_.emplace_back(Module{firstLineIndex, static_cast<uint32_t>(bodies_.size() - 1)});
    ProgramModuleRef module(this, static_cast<int32_t>(modules_.size() - 1), generation_);
    // The body is known already, so the first line added needs no search. The count is taken after
    // ShareListedLines, which may have raised it.
    module.own_ = &body;
    module.sharings_ = sharings_;
    return module;
}

void ProgramSymbolDirectory::Clear() {
    while (!modules_.empty())
        modules_.pop_back();
    // Bodies point at names in names_ and their line tables share listedRecords_, so they go
    // before either is emptied.
    while (!bodies_.empty())
        bodies_.pop_back();
    windows_.clear();
    windowRuns_.clear();
    ofName_.clear();
    names_.clear();
    listedRecords_ = ModuleLineTable::RecordStore();
    // A reference made earlier tests false from here on, even when a new module takes the same
    // index.
    ++generation_;
    // Own compares this count alone while it has a cached body. Without the step, a reference kept
    // over a clear would hand out a body that is gone instead of reaching the generation test in
    // FindOwn.
    ++sharings_;
}

// Equal spelling gives the same pointer, which is why ofName_ can be keyed by address. Names that
// differ only in case are two entries here, so their modules do not share bodies, though the line
// queries may take them for one file.
const std::string* ProgramSymbolDirectory::SharedName(std::string_view name) {
    if (name.empty())
        return &ProgramModule::NoName;
    return &*names_.emplace(name).first;
}

// Called only when another module is added, so the final module of a build keeps the body it has.
void ProgramSymbolDirectory::ShareListedLines() {
    if (modules_.empty())
        return;
    // The last module reads the body it was added with, or a copy of it: nothing shares it yet.
    Module& last = modules_.back();
    ProgramModule& body = bodies_[last.reads];
    // The first module of a name only leaves its body here for the next one to be compared with. A
    // body must not be compared with itself either: it could match, and would then be removed
    // while its module still reads it.
    const auto [file, first] = ofName_.try_emplace(body.sourceName_, OfName{last.reads});
    if (first || file->second.last == last.reads)
        return;
    const uint32_t before = file->second.last;
    const ProgramModule& earlier = BodyRead(before);
    // Modules name bodies by position, so only the last body can be taken away. It is not this
    // module's when an earlier module was given a copy of its own after this one was added.
    const bool madeLast = last.reads + size_t{1} == bodies_.size();
    {
        const ModuleListedLines earlierLines = ListedRead(before);
        // Done even when the bodies turn out to differ, by a symbol for instance: the records can
        // be held in common while each module keeps its body.
        body.listedLines.ShareRecordsOf(*earlierLines);
        // A body made last can go; what the earlier module reads is read by both from now on.
        if (madeLast && !body.rare_ && !earlier.rare_ && body.caseSensitive == earlier.caseSensitive &&
            body.wyx == earlier.wyx && body.listedLines.ReadsAsOneWith(*earlierLines)) {
            // A window needs no mark, as its bare body was marked when the first window of the
            // file was made.
            if ((before & WindowBit) == 0)
                bodies_[before].shared_ = true;
            last.reads = before;
            bodies_.pop_back();
            // References to either module may hold a body that is now shared or gone; the new
            // count sends them to FindOwn before their next change.
            ++sharings_;
            return;
        }
    }
    if (madeLast)
        ReadWindowOfLast(last, file->second.bare);
    // The next module of the file is compared with this one, whether it ended up with a body or a
    // window.
    file->second.last = last.reads;
}

// The caller makes sure that the module's body is the last one. On an early return the module
// simply keeps that body. The bare index is the file's entry in ofName_, so the choice made for
// the first window serves the later ones.
void ProgramSymbolDirectory::ReadWindowOfLast(Module& last, uint32_t& bare) {
    ProgramModule& body = bodies_[last.reads];
    const std::optional<ModuleLineTable::Window> lines =
        body.rare_ ? std::nullopt : body.listedLines.OwnWindowIn(listedRecords_);
    if (!lines)
        return;
    if (bare == NoBody) {
        // The file's first window: the body holds the rest of every one.
        body.listedLines.Clear();
        // Marked from the first window on, so that a module adding a line takes a copy and the
        // bare body stays without lines.
        body.shared_ = true;
        bare = last.reads;
    } else {
        // A window has no flags of its own and would take those of the bare body, so a module
        // whose flags differ has to keep its body.
        const ProgramModule& held = bodies_[bare];
        if (held.caseSensitive != body.caseSensitive || held.wyx != body.wyx)
            return;
        bodies_.pop_back();
    }
    // The window is added just below, so the present size is its index. Windows 0 to 2 on body 5
    // and window 3 on body 9 give two runs, {0, 5} and {3, 9}.
    if (windowRuns_.empty() || windowRuns_.back().body != bare)
        windowRuns_.push_back(WindowRun{static_cast<uint32_t>(windows_.size()), bare});
    windows_.emplace_back(*lines);
    last.reads = WindowBit | static_cast<uint32_t>(windows_.size() - 1);
    ++sharings_;
}

// For a body the result only points at that body's table, so it must not be used after the body
// has gone.
ModuleListedLines ProgramSymbolDirectory::ListedRead(uint32_t reads) const {
    if ((reads & WindowBit) == 0)
        return ModuleListedLines(bodies_[reads].listedLines);
    // The table reads the records only: it copies them before it would change them.
    return {const_cast<ModuleLineTable::RecordStore&>(listedRecords_), windows_[reads & ~WindowBit]};
}

uint32_t ProgramSymbolDirectory::BareOf(uint32_t window) const {
    // The last run that begins at the window or before it.
    const auto after = std::upper_bound(windowRuns_.begin(), windowRuns_.end(), window,
                                        [](uint32_t at, const WindowRun& run) { return at < run.firstWindow; });
    // With runs {0, 5} and {3, 9}, window 2 stops at the second run and steps back to body 5,
    // while window 3 reaches the end and steps back to body 9. Windows are only appended, so the
    // runs are in order, and the first begins at 0, so there is a run to step back to.
    return std::prev(after)->body;
}

// The mark on a shared body is never taken off, so even the last module still reading it gets a
// copy. Adding the copy leaves the reference to the old body good, as bodies keep their address.
ProgramModule& ProgramSymbolDirectory::OwnBody(int32_t index) {
    Module& module = modules_[static_cast<size_t>(index)];
    const ProgramModule& read = BodyOf(module);
    const bool window = (module.reads & WindowBit) != 0;
    if (!window && !read.shared_)
        return bodies_[module.reads];
    // A shared body has no rare part and its line table no sides: the copy reads its records,
    // or those of the module's window.
    ProgramModule& own = bodies_.emplace_back();
    if (window)
        own.listedLines.ReadWindow(listedRecords_, windows_[module.reads & ~WindowBit]);
    else
        own.listedLines.ReadRecordsOf(read.listedLines);
    // Copied field by field: a field added to ProgramModule must be copied here too, except
    // shared_, which has to stay false in the copy.
    own.caseSensitive = read.caseSensitive;
    own.wyx = read.wyx;
    own.sourceName_ = read.sourceName_;
    module.reads = static_cast<uint32_t>(bodies_.size() - 1);
    return own;
}

std::string ProgramSymbolDirectory::GetSourceName(int32_t index) const {
    const ProgramModuleRef module = ModuleAt(index);
    return module ? module.Module()->SourceName() : std::string();
}

std::string ProgramSymbolDirectory::GetWyxProgramName(int32_t index) const {
    const ProgramModuleRef module = ModuleAt(index);
    return module ? module.Module()->WyxProgramName() : std::string();
}

ProgramModuleRef ProgramSymbolDirectory::ModuleAt(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= modules_.size())
        return {};
    // A reference lets its holder fill the module; the directory only hands it out.
    return {const_cast<ProgramSymbolDirectory*>(this), index, generation_};
}

// Past the last module this gives the empty reference, which ends a loop that tests the reference.
ProgramModuleRef ProgramSymbolDirectory::NextModule(const ProgramModuleRef& module) const {
    if (!module)
        return {};
    return ModuleAt(module.Index() + 1);
}

bool ProgramSymbolDirectory::Holds(const Module& module, int32_t lineIndex) const {
    // Taken in 64 bits, as the difference of two 32-bit indexes may not fit in 32. A module
    // beginning at 10 with 3 lines holds 10, 11 and 12; one without lines holds none.
    const int64_t offset = int64_t{lineIndex} - module.firstLineIndex;
    return offset >= 0 && offset < int64_t{ListedCount(module)};
}

int32_t ProgramSymbolDirectory::ModuleHoldingLine(int32_t lineIndex) const {
    int32_t index = 0;
    for (const Module& module : modules_) {
        if (Holds(module, lineIndex))
            return index;
        ++index;
    }
    return -1;
}

bool ProgramSymbolDirectory::FindSymbol(std::string_view text, int32_t& value, uint32_t& kind, std::string& sourceName,
                                        int32_t& extra, bool allowSignature) const {
    if (text.empty())
        return false;
    // A leading colon is dropped before the search for a separator, so ":NAME" is looked up like
    // "NAME", among the modules that are not Wyx.
    if (text[0] == ':')
        text.remove_prefix(1);
    std::string program;
    std::string symbol;
    const size_t colon = text.find(':');
    if (colon != std::string_view::npos) {
        program = AsciiUpperCopy(text.substr(0, colon));
        symbol = AsciiUpperCopy(text.substr(colon + 1));
    } else {
        symbol.assign(text);
    }
    const bool signature = symbol == "$SIGNATURE";
    if (signature && !allowSignature)
        return false;

    const bool wantWyx = colon != std::string_view::npos;
    for (const Module& entry : modules_) {
        const ProgramModule& module = BodyOf(entry);
        if (wantWyx ? !(module.wyx && module.WyxProgramName() == program) : module.wyx)
            continue;
        if (!module.caseSensitive)
            symbol = AsciiUpperCopy(symbol);
        for (const ProgramSymbol& found : module.Symbols()) {
            if (found.name != symbol)
                continue;
            value = found.value;
            // The order decides when several bits are set: flags of 0x30 give kind 1, not 2. A Wyx
            // symbol gets 6 only when none of the three bits is set.
            if (signature)
                kind = found.flags;
            else if (found.flags & 0x20)
                kind = 1;
            else if (found.flags & 0x10)
                kind = 2;
            else if (found.flags & 0x08)
                kind = 3;
            else
                kind = wantWyx ? 6 : 0;
            sourceName = module.SourceName();
            extra = found.extra;
            return true;
        }
    }
    return false;
}

int32_t ProgramSymbolDirectory::LineIndexOf(std::string_view sourceName, int32_t sourceLine, bool needCode) const {
    int32_t result = -1;
    for (const Module& module : modules_) {
        if (!SameSource(BodyOf(module).SourceName(), sourceName))
            continue;
        const ModuleListedLines listed = ListedOf(module);
        const ModuleLineTable& table = *listed;
        for (auto position = table.FindByFirstKey(sourceLine); position; position = table.Next(position)) {
            // Moves on to a further record of the same source line. If none has code, the result
            // of an earlier module stands.
            if (needCode && position.Get().secondKey == -1)
                continue;
            result = module.firstLineIndex + static_cast<int32_t>(position.index - 1);
            break;
        }
    }
    return result;
}

void ProgramSymbolDirectory::SourceLineAt(std::string& sourceName, int32_t lineIndex, int32_t& sourceLine,
                                          bool onlyFirstWithCode) const {
    // An empty name is how the caller learns that nothing was found; sourceLine is then left as it
    // was.
    sourceName.clear();
    const int32_t holding = ModuleHoldingLine(lineIndex);
    if (holding < 0)
        return;
    const Module& module = modules_[static_cast<size_t>(holding)];
    const ModuleListedLines listed = ListedOf(module);
    const ModuleLineTable& table = *listed;
    const uint32_t index = static_cast<uint32_t>(lineIndex - module.firstLineIndex) + 1;
    const int32_t line = table.At(index).firstKey;
    if (onlyFirstWithCode) {
        for (auto position = table.FindByFirstKey(line); position && position.index != index;
             position = table.Next(position))
            if (position.index < index && position.Get().secondKey != -1)
                return;
    }
    sourceLine = line;
    sourceName = BodyOf(module).SourceName();
}

int32_t ProgramSymbolDirectory::FindSourceOfAddress(int32_t address, std::string& sourceName, int32_t& sourceLine,
                                                    std::string_view programName) const {
    for (const Module& module : modules_) {
        const ProgramModule& body = BodyOf(module);
        if (!StrEqualNoCase(body.WyxProgramName(), programName))
            continue;
        const ModuleListedLines lines = ListedOf(module);
        if (const auto listed = lines->FindBySecondKey(address)) {
            sourceName = body.SourceName();
            sourceLine = listed.Get().firstKey;
            return module.firstLineIndex + static_cast<int32_t>(listed.index - 1);
        }
        // A result of -1 with a source name means code without a listing line; with an empty name
        // nothing was found. A hit here ends the search, even if a later module lists the address.
        if (const auto unlisted = body.UnlistedLines().FindByFirstKey(address)) {
            sourceName = body.SourceName();
            sourceLine = unlisted.Get().secondKey;
            return -1;
        }
    }
    sourceName.clear();
    sourceLine = -1;
    return -1;
}

int32_t ProgramSymbolDirectory::AddressAtLine(int32_t& lineIndex, bool& isWyx) const {
    isWyx = false;
    // Each step moves one listing line on inside one module, so the module's size bounds it.
    for (;;) {
        const int32_t holding = ModuleHoldingLine(lineIndex);
        if (holding < 0)
            return -1;
        const Module& module = modules_[static_cast<size_t>(holding)];
        isWyx = BodyOf(module).wyx;
        const ModuleListedLines listed = ListedOf(module);
        const ModuleLineTable& table = *listed;
        const uint32_t index = static_cast<uint32_t>(lineIndex - module.firstLineIndex) + 1;
        const ModuleLineTable::Record& record = table.At(index);
        if (record.secondKey != -1)
            return record.secondKey;
        ++lineIndex;
        // The count is tested first, so the record after the last one is never read.
        if (index >= table.Count() || table.At(index + 1).firstKey != record.firstKey)
            return -1;
    }
}

bool ProgramSymbolDirectory::FindWyxImage(std::string_view programName, int32_t& address, int32_t& size) const {
    for (const Module& entry : modules_) {
        const ProgramModule& module = BodyOf(entry);
        if (!StrEqualNoCase(module.WyxProgramName(), programName))
            continue;
        // Written for each module of the program before the test, so size may have changed when
        // the result is false; address has not.
        size = module.WyxImageSize();
        if (size == 0)
            continue;
        address = module.WyxImageAddress();
        return true;
    }
    return false;
}

bool ProgramSymbolDirectory::WyxProgramAtLine(std::string& name, int32_t lineIndex, std::string_view sourceName) const {
    // With a source name the number is a source line and is turned into a listing line first.
    if (!sourceName.empty())
        lineIndex = LineIndexOf(sourceName, lineIndex, false);
    const int32_t holding = ModuleHoldingLine(lineIndex);
    if (holding < 0)
        return false;
    // A Kyv module gives true with an empty name; false means that no module holds the line.
    name = BodyOf(modules_[static_cast<size_t>(holding)]).WyxProgramName();
    return true;
}

} // namespace qor
