// The option table of the linker and one handler per option. Handlers keep every text in the
// name table, so they never own text; a handler that rejects its parameter prints its own
// message and returns OptionRejected.
#include "linker/AesKeyOption.h"
#include "linker/CommandLine.h"
#include "linker/DfuFile.h"
#include "linker/HexText.h"
#include "linker/LinkLog.h"
#include "linker/PatchLists.h"
#include "linker/Segments.h"
#include "linker/Symbols.h"

#include "common/TextHelpers.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace qor::kyvbind {

namespace {

// Hex values separated by commas; missing values stay 0. Returns the values read and leaves
// `rest` at the first character that is neither a digit nor a separating comma.
size_t ReadHexList(std::string_view text, uint32_t* values, size_t count, std::string_view& rest) {
    // A value the text does not supply keeps whatever the caller put in the array, which is why
    // the callers here start theirs at 0. The return value tells a missing value from one given as
    // 0.
    size_t read = 0;
    rest = text;
    while (read < count) {
        const HexRead value = ReadHexDigits(rest);
        // An empty place ends the list instead of being skipped: "1,,3" reads one value and leaves
        // ",3" in `rest`.
        if (value.length == 0)
            break;
        values[read++] = value.value;
        rest.remove_prefix(value.length);
        // The comma is taken only while another value is still wanted. With a count of 3,
        // "1,2,3,4" returns 3 and leaves ",4", so a caller that wants an exact list can tell that
        // there was more.
        if (read == count || rest.empty() || rest[0] != ',')
            break;
        rest.remove_prefix(1);
    }
    return read;
}

// Each name goes into two structures: the name table finds repeats, the linked list keeps the
// order of the command line. The lookup includes `kind`, so a folder and a library with the same
// text do not shut each other out.
void AppendName(LinkContext& ctx, NameKind kind, const std::string& text, NameListItem*& first, NameListItem*& last) {
    if (ctx.names.Find(kind, text) != nullptr)
        return; // named again: keeps its first place
    NameEntry* entry = ctx.pool.New<NameEntry>();
    entry->kind = kind;
    // The callers pass a local string, so the entry needs the kept copy. The list item below
    // shares that copy.
    entry->name = Keep(ctx, text);
    ctx.names.Insert(entry);
    NameListItem* item = ctx.pool.New<NameListItem>();
    item->text = entry->name;
    // `last` is null just while the list is empty; `first` is then set once and stays the head.
    if (last != nullptr)
        last->next = item;
    else
        first = item;
    last = item;
}

int OnAesKey(LinkContext& ctx, const char* p) {
    return ParseAesKeyOption(ctx, p) ? OptionConsumed : OptionRejected;
}

// Takes a start, a size that must not be 0, and an optional third value. Each use adds a block, so
// the option may be repeated. Text left over after the third value rejects the option, unlike in
// OnChecksum and OnDfu.
int OnAesBlock(LinkContext& ctx, const char* p) {
    uint32_t values[3] = {0, 0, 0};
    std::string_view rest;
    const size_t read = ReadHexList(p, values, 3, rest);
    if (values[1] == 0 || !rest.empty()) {
        LinkError(ctx, "Invalid Encryption Block: %s\n", p);
        return OptionRejected;
    }
    // Whether the third value was given is decided by the count, since 0 is a valid value for it.
    // "4000,200" stores 4000, 200, 4000, while "4000,200,0" stores 4000, 200, 0.
    ctx.options.aesBlocks.push_back({values[0], values[1], read >= 3 ? values[2] : values[0]});
    return OptionConsumed;
}

int OnBlock(LinkContext& ctx, const char* p) {
    return DeclareSegment(ctx, p) ? OptionConsumed : OptionRejected;
}

int OnSplit(LinkContext& ctx, const char* p) {
    ctx.options.splitAddress = HexValue(p);
    return OptionConsumed;
}

// Nothing is rejected here: "100" alone stores 100, 0, 0, and whoever uses the areas has to deal
// with the zeros. Each use adds another area.
int OnChecksum(LinkContext& ctx, const char* p) {
    uint32_t values[3] = {0, 0, 0};
    std::string_view rest;
    ReadHexList(p, values, 3, rest); // text after the third value is ignored
    ctx.options.checksumAreas.push_back({values[0], values[1], values[2]});
    return OptionConsumed;
}

int OnDefine(LinkContext& ctx, const char* p) {
    return DefineUserSymbol(ctx, p) ? OptionConsumed : OptionRejected;
}

int OnImageEnd(LinkContext& ctx, const char* p) {
    ctx.options.imageEnd = HexValue(p);
    return OptionConsumed;
}

// Names are matched without regard to case and collected in a local set, which is stored after the
// whole list has passed, so a rejected option leaves the earlier formats as they were.
int OnFormat(LinkContext& ctx, const char* p) {
    static constexpr struct {
        const char* name;
        uint32_t bit;
    } formats[] = {{"qorhex", FormatQorHex}, {"flathex", FormatFlatHex}, {"bin", FormatBin},
                   {"zbin", FormatZBin},     {"zasm", FormatZAsm},       {"sealed", FormatSealed}};
    // Starting from the formats already set makes repeated options add up: "bin" and later "zasm"
    // gives both. The qorhex bit is dropped first, because otherwise a qorhex set earlier would
    // clash with any other format named now.
    uint32_t set = ctx.options.formats & ~static_cast<uint32_t>(FormatQorHex);
    std::string_view list = p;
    while (true) {
        const size_t comma = list.find(',');
        // Without a comma, `comma` is npos and substr takes the whole remaining text, so the last
        // name needs no special case. An empty name, as after a trailing comma, matches no format
        // and is rejected.
        const std::string_view name = list.substr(0, comma);
        bool known = false;
        for (const auto& format : formats) {
            if (StrEqualNoCase(name, format.name)) {
                set |= format.bit;
                known = true;
            }
        }
        if (!known) {
            LinkError(ctx, "Invalid Output Spec: %s", std::string(name).c_str());
            return OptionRejected;
        }
        if (comma == std::string_view::npos)
            break;
        list.remove_prefix(comma + 1);
    }
    // The test covers formats from earlier uses too: "bin" followed by a second option "qorhex" is
    // refused just like "bin,qorhex".
    if ((set & FormatQorHex) != 0 && set != FormatQorHex) {
        LinkError(ctx, "qorhex Format can't be combined with other formats!\n");
        return OptionRejected;
    }
    ctx.options.formats = set;
    return OptionConsumed;
}

// The number of digits decides, not the value: fewer than four digits mean a byte, which is
// repeated in both halves of the word. "5A" gives 5A5A, but "005A" gives 005A.
int OnFill(LinkContext& ctx, const char* p) {
    const HexRead read = ReadHexDigits(p);
    ctx.options.fillWord =
        read.length < 4 ? static_cast<uint16_t>((read.value & 0xFFu) * 0x0101u) : static_cast<uint16_t>(read.value);
    return OptionConsumed;
}

// The flag is set before the parameter is looked at, so the option without a name still asks for
// the file and leaves `debugFile` alone. OnMapFile and OnDependencyFile work the same way.
int OnDebugFile(LinkContext& ctx, const char* p) {
    ctx.options.writeDebug = true;
    if (p == nullptr)
        return OptionNotConsumed;
    ctx.options.debugFile = Keep(ctx, p);
    return OptionConsumed;
}

// The parameter is reported as consumed although nothing is stored, in contrast to OnIgnored,
// whose option has no parameter.
int OnIgnoredLibrary(LinkContext&, const char*) {
    return OptionConsumed;
}

int OnImageStart(LinkContext& ctx, const char* p) {
    ctx.options.imageStart = HexValue(p);
    return OptionConsumed;
}

// Builds the file name from the short form: "m" becomes "libm.a". A name that already contains a
// dot keeps its ending, so "m.o" becomes "libm.o". Repeats are recognised after this step, so "m"
// and "m.a" count as the same library.
int OnLibrary(LinkContext& ctx, const char* p) {
    std::string name = std::string("lib") + p;
    if (name.find('.') == std::string::npos)
        name += ".a";
    AppendName(ctx, NameKind::LibraryName, name, ctx.options.libraries, ctx.options.librariesLast);
    return OptionConsumed;
}

// Folders are brought to one form, with backslashes and one at the end: "sdk/lib" becomes
// "sdk\lib\". The reader joins folder text and file name directly, so the closing backslash is
// needed, and the common form lets AppendName recognise the same folder written in two ways.
int OnLibraryFolder(LinkContext& ctx, const char* p) {
    std::string folder = p;
    for (char& c : folder)
        if (c == '/')
            c = '\\';
    if (folder.empty() || folder.back() != '\\')
        folder += '\\';
    AppendName(ctx, NameKind::LibraryFolder, folder, ctx.options.libraryFolders, ctx.options.libraryFoldersLast);
    return OptionConsumed;
}

int OnMapFile(LinkContext& ctx, const char* p) {
    ctx.options.writeMap = true;
    if (p == nullptr)
        return OptionNotConsumed;
    ctx.options.mapFile = Keep(ctx, p);
    return OptionConsumed;
}

// This number is decimal, while the other numeric options in this file are read as hex. Reading
// stops at the first character that is not a digit, so "512" gives 512 and text without a leading
// digit gives 0.
int OnPageSize(LinkContext& ctx, const char* p) {
    uint32_t value = 0;
    for (const char* c = p; *c >= '0' && *c <= '9'; ++c)
        value = value * 10u + static_cast<uint32_t>(*c - '0');
    ctx.options.pageSize = value;
    return OptionConsumed;
}

// As with the other options that hold a single value, a later use replaces the earlier one.
int OnOutput(LinkContext& ctx, const char* p) {
    ctx.options.outputName = Keep(ctx, p);
    return OptionConsumed;
}

// Shares `startObject` with OnStartFile, so of the two options the one given last decides.
int OnNoStartFile(LinkContext& ctx, const char*) {
    ctx.options.startObject = nullptr;
    return OptionNotConsumed;
}

int OnDependencyFile(LinkContext& ctx, const char* p) {
    ctx.options.writeDependencies = true;
    if (p == nullptr)
        return OptionNotConsumed;
    ctx.options.dependencyFile = Keep(ctx, p);
    return OptionConsumed;
}

int OnIgnored(LinkContext&, const char*) {
    return OptionNotConsumed;
}

int OnSourceExport(LinkContext& ctx, const char* p) {
    ctx.options.sourceExportName = Keep(ctx, p);
    return OptionConsumed;
}

int OnTargetVariant(LinkContext& ctx, const char* p) {
    ctx.options.targetVariant = Keep(ctx, p);
    return OptionConsumed;
}

int OnStartFile(LinkContext& ctx, const char* p) {
    ctx.options.startObject = Keep(ctx, p);
    return OptionConsumed;
}

// The first four values must be given and must not be 0. The last two may be left out and are then
// 0, and text after the sixth value is not looked at.
int OnDfu(LinkContext& ctx, const char* p) {
    uint32_t values[6] = {0, 0, 0, 0, 0, 0};
    std::string_view rest;
    ReadHexList(p, values, 6, rest);
    // A fragment size a loader cannot use would give a file that looks right and is not.
    if (values[0] == 0 || values[1] == 0 || values[2] == 0 || values[3] == 0 || !IsUsableDfuFragmentSize(values[0])) {
        LinkError(ctx, "Invalid DFU Spec: %s\n", p);
        return OptionRejected;
    }
    ctx.options.dfu = {values[0], values[1], values[2], values[3], values[4], values[5]};
    return OptionConsumed;
}

// Prints the version line and lets option parsing go on, unlike OnUsage, which returns ParseUsage.
int OnVersion(LinkContext& ctx, const char*) {
    LinkLog(ctx, "%s", VersionLine());
    return OptionNotConsumed;
}

int OnConsoleProgress(LinkContext& ctx, const char*) {
    ctx.options.consoleProgress = true;
    return OptionNotConsumed;
}

int OnStaticData(LinkContext& ctx, const char* p) {
    return ParseStaticDataOption(ctx, p) ? OptionConsumed : OptionRejected;
}

// The three patch options share one parser and one syntax and differ in the list they fill. Each
// use appends to its list, so patches are applied in the order they were given.
int OnPatchAfter(LinkContext& ctx, const char* p) {
    return ParsePatchOption(ctx, ctx.options.patchesAfter, p) ? OptionConsumed : OptionRejected;
}

int OnPatchBefore(LinkContext& ctx, const char* p) {
    return ParsePatchOption(ctx, ctx.options.patchesBefore, p) ? OptionConsumed : OptionRejected;
}

int OnPatchEncrypted(LinkContext& ctx, const char* p) {
    return ParsePatchOption(ctx, ctx.options.patchesEncrypted, p) ? OptionConsumed : OptionRejected;
}

// Line by line: the message function cuts a message at its buffer's size.
int OnUsage(LinkContext& ctx, const char*) {
    const std::string usage = UsageText();
    size_t start = 0;
    while (start < usage.size()) {
        const size_t end = usage.find('\n', start);
        // The newline stays part of its line, and a last line without one is still printed.
        const size_t stop = end == std::string::npos ? usage.size() : end + 1;
        LinkLog(ctx, "%s", usage.substr(start, stop - start).c_str());
        start = stop;
    }
    return ParseUsage;
}

// Handlers in Required rows use their parameter without a null test, while those in Optional rows
// must expect null. Changing the flags of a row therefore means checking its handler as well.
constexpr uint32_t Required = OptionCallHandler | OptionParameterRequired;
constexpr uint32_t Optional = OptionCallHandler | OptionParameterOptional;
constexpr uint32_t None = OptionCallHandler;

// Several names differ just in case, such as a and A or w and W, so a lookup must not fold case.
// The row with the null name has to stay last: it closes the table and carries the usage handler.
const OptionDescriptor Options[] = {
    {"A", Required, nullptr, OnAesKey,
     "Specify 128 Bit AES Key to use <AesKey32HexCHar>[,<AesBaseAddress>[,<AesWindowSize>[,BYTE]]]"},
    {"a", Required, nullptr, OnAesBlock, "Specify block for AES encryption (i.e. INTRAM portion of firmware)"},
    {"b", Required, nullptr, OnBlock, "Declare Memory Block [#]<Name>:<Addr>[.<Size>[i]]"},
    {"B", Required, nullptr, OnSplit, "Split binary image at given Address, if necessary"},
    {"C", Required, nullptr, OnChecksum, "Define Checksum-Area <Start>[,<End>[,<SumResult>]]"},
    {"d", Required, nullptr, OnDefine, "User Define <Symbol>:<Value>"},
    {"E", Required, nullptr, OnImageEnd, "Image End Address (force image of absolute size)"},
    {"f", Required, nullptr, OnFormat, "Output Format(s) ({qorhex|flathex|bin|zasm|zbin|sealed}[,...])"},
    {"F", Required, nullptr, OnFill, "Specify Fillpattern (hex Byte or Word)"},
    {"g", Optional, nullptr, OnDebugFile, "Output Debug File (optional Filename)"},
    {"i", Required, nullptr, OnIgnoredLibrary, "Library FileName"},
    {"I", Required, nullptr, OnImageStart, "Image Start Offset"},
    {"l", Required, nullptr, OnLibrary, "Process Library"},
    {"L", Required, nullptr, OnLibraryFolder, "Add Path to Library-Files"},
    {"m", Optional, nullptr, OnMapFile, "Create MapFile (optional Filename)"},
    {"P", Required, nullptr, OnPageSize, "Make file multiples of specified PageSize"},
    {"o", Required, nullptr, OnOutput, "Output Filename"},
    {"r", None, nullptr, OnNoStartFile, "No Start File"},
    {"R", Optional, nullptr, OnDependencyFile, "Output Dependancy File (optional Filename)"},
    {"s", None, nullptr, OnIgnored, "Ignored"},
    {"S", Required, nullptr, OnSourceExport, "Specify Variable Name for Source Export"},
    {"t", Required, nullptr, OnTargetVariant, "Specify Target Variant Number (four digits)"},
    {"u", Required, nullptr, OnStartFile, "Alternate Start Filename (default crtkyv.o)"},
    {"U", Required, nullptr, OnDfu, "DFU File Parameters (<FragSize>,<Vendor>,<Prod>,<ProdDfu>,<LoadAddr>)"},
    {"v", None, nullptr, OnVersion, "Show Version Info"},
    {"V", None, nullptr, OnConsoleProgress, "Display progress information on console (instead of .link file)"},
    {"Y", Required, nullptr, OnStaticData, "Add a static Symbol with Data: <Sym>:{<Word>|#|@<Sym>|~<File>}[,...]"},
    {"w", Required, nullptr, OnPatchAfter, "Write Word(s) into Image: {<Addr>|@<Sym>}:{<Word>|#|@<Sym>|~<File>}[,...]"},
    {"W", Required, nullptr, OnPatchBefore, "Like w, but writes to Image before writing objects"},
    {"y", Required, nullptr, OnPatchEncrypted,
     "Like w, but patches locations in encrypted image only (static values only)"},
    {nullptr, None, nullptr, OnUsage, nullptr},
};

} // namespace

const OptionDescriptor* LinkerOptionTable() {
    return Options;
}

} // namespace qor::kyvbind
