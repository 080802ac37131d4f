// Reading the current configuration's settings: folders, target and board, embedded image,
// memory map, output, library, fuses, traps and the text histories.
#include "common/Numbers.h"
#include "common/TextHelpers.h"
#include "project/ProjectFileItems.h"
#include "project/ProjectLoader.h"

namespace qor {

namespace {

// Fills the model's current configuration from the lines of its sections. The readers build on one
// another: ReadTarget sets the profile, ReadEmbeddedImage needs that profile to read the image
// header, and ReadMap lets values from that header complete or replace those in the file.
// ReadOptionalSettings resolves paths against the target folder and takes default fuses from the
// profile, so both must be set before it runs. Items that are missing get a default or leave the
// field as it was; unknown boards and missing folders are shown to the user, and reading goes on.
constexpr const char* BoardCaption = "Board Definition not found!";

// The first blank-separated field, where double quotes keep blanks together; the quotes go.
std::string FirstField(const std::string& line) {
    std::string field;
    bool quoted = false;
    size_t i = 0;
    while (i < line.size() && IsAsciiSpace(line[i]))
        ++i;
    for (; i < line.size(); ++i) {
        const char c = line[i];
        // A quote only switches the mode and may stand in mid-field: the line "C:\My Files\a.bin"
        // x, quotes included, gives C:\My Files\a.bin. With an unclosed quote the field runs to
        // the end of the line, blanks included.
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && IsAsciiSpace(c))
            break;
        else
            field += c;
    }
    return field;
}

} // namespace

// Folder 0 comes in as `first` and the further folders are the section's lines. A missing section
// adds none, since SectionLines returns an empty list for NotFound.
void ProjectLoader::ReadFolders(size_t header, const std::string& first, bool include) {
    ProjectConfiguration& config = model_.Configuration();
    std::vector<std::string>& folders = include ? config.IncludeFolders : config.LibraryFolders;
    const char* installVariable = include ? "$(IncDir)" : "$(LibDir)";
    const std::string installFolder = model_.Variables().Get(include ? "IncDir" : "LibDir");
    // Duplicates are dropped ignoring case, and the first one keeps its place. Three missing
    // folders therefore bring three messages but only one entry with the installation variable.
    auto add = [&folders](const std::string& text) {
        for (const std::string& folder : folders)
            if (StrEqualNoCase(folder, text))
                return;
        folders.push_back(text);
    };

    folders.clear();
    std::vector<std::string> texts{first};
    for (const std::string& line : text_.SectionLines(header))
        texts.push_back(line);
    for (const std::string& text : texts) {
        // Only the test uses the resolved path; the list keeps the text as the project wrote it,
        // so a relative folder stays relative.
        if (s_.files.IsFolder(PathToFileSystem(Absolute(text, model_.State().ProjectDir)))) {
            add(text);
            continue;
        }
        s_.prompt.MessageBox(std::string(include ? "Include Folder " : "Library Folder ") + text +
                                 " not found,\nReverting to " + installFolder,
                             "Qorlan", PromptButtons::Ok, PromptIcon::Warning);
        // The variable is stored rather than the folder it stands for now; that folder appears
        // only in the message.
        add(installVariable);
    }
}

void ProjectLoader::ReadTarget(size_t header) {
    ProjectConfiguration& config = model_.Configuration();
    const std::vector<std::string> lines = text_.SectionLines(header);
    const std::string boardText = lines.empty() ? std::string() : lines[0];
    const std::string profileText = lines.size() > 1 ? lines[1] : std::string();

    const std::optional<BoardMatch> board = s_.boards.FindBoard(boardText);
    // The board is unknown only when the second line offers something else. Two equal lines mean
    // that the target was given as a profile, not as a board, and call for no message.
    const bool unknownBoard = !board && !profileText.empty() && profileText != boardText;
    std::string parsed;
    // Reset first, because the branches below fill these only for a known board; otherwise the
    // names and profile of the configuration loaded before would remain.
    config.BoardName.clear();
    config.BoardLegacyName.clear();
    config.Profile = TargetProfile();
    if (board) {
        config.BoardName = board->name;
        config.BoardLegacyName = board->legacyName;
        config.Profile = board->profile;
        // The profile line is parsed over the board's own profile. When it is empty, the board's
        // values stand.
        parsed = profileText;
    } else if (unknownBoard) {
        s_.prompt.MessageBox("Board Definition \"" + boardText +
                                 "\" is unknown!\r\nConfiguring project from previous memory settings",
                             BoardCaption, PromptButtons::Ok, PromptIcon::Warning);
        parsed = profileText;
    } else if (!profileText.empty()) {
        parsed = profileText;
    } else {
        s_.prompt.MessageBox("Board Definition \"" + boardText +
                                 "\" and previous memory settings are unknown!\r\nConfiguring project CPU defaults, "
                                 "please verify configuration before proceeding!",
                             BoardCaption, PromptButtons::Ok, PromptIcon::Warning);
        // With no second line, the first is itself tried as a profile over the defaults.
        parsed = boardText;
    }
    // A text this version cannot read whole is kept as written, so that saving does not lose it.
    const bool complete = parsed.empty() || !ParseTargetProfile(config.Profile, parsed);
    // ParseTargetProfile returns where it stopped, or nothing when it read the whole text. An
    // empty text counts as complete, so a known board without a second line gets the text
    // formatted from its own profile.
    config.TargetProfileText = complete ? FormatTargetProfile(config.Profile) : parsed;
    // A board this installation does not know is still the project's board: line 1 keeps its
    // name for everyone who has the board, and for the day its definition is installed here.
    if (board)
        config.TargetText = board->name.empty() ? board->legacyName : board->name;
    else if (unknownBoard)
        config.TargetText = boardText;
    else
        config.TargetText = config.TargetProfileText;
}

void ProjectLoader::ReadEmbeddedImage(size_t header) {
    ProjectConfiguration& config = model_.Configuration();
    // Only the first field is the path; whatever follows it on the line is ignored here.
    const std::string field = FirstField(FirstLine(header));
    config.EmbeddedImage = field.empty() ? std::string() : Absolute(field, model_.State().ProjectDir);
    // Called for an empty path too, so the header is assigned anew on each load and none is
    // carried over from another image. The profile must already be that of this configuration.
    config.ImageHeader = s_.imageCheck.ReadImageHeader(config.EmbeddedImage, config.Profile, false);
}

void ProjectLoader::ReadMap(size_t header) {
    ProjectConfiguration& c = model_.Configuration();
    const std::vector<std::string> lines = text_.SectionLines(header);
    // Lines past the end of the section read as unknown, so a short section needs no checks at the
    // uses below.
    auto line = [&lines](size_t i) { return i < lines.size() ? ReadHexLine(lines[i]) : UnknownValueSigned; };
    c.CodeSetting = line(0);
    c.Xdata = line(1);
    c.XdataLinked = c.Xdata;
    // The upper half comes from Xdata and the lower half from the third line: 0x00F01000 and
    // 0x2345 give 0x00F02345. This is done before an image can replace Xdata below, so the stack
    // keeps the upper half given in the file.
    c.XdataStack = static_cast<int32_t>((static_cast<uint32_t>(c.Xdata) & 0xFFFF0000u) |
                                        (static_cast<uint32_t>(line(2)) & 0xFFFFu));
    // Targets for the lines from the fourth on, in file order. The null entry keeps the place of
    // the seventh line, which is skipped; removing it would shift the two fields after it by one
    // line.
    int32_t* const rest[] = {&c.XdataAfterCode, &c.StackBySize,    &c.StackSize,
                             nullptr,           &c.IramStackLimit, &c.XdataLinked};
    // Fields whose line is missing are not touched, so XdataLinked keeps the Xdata value set above
    // when the file has no ninth line.
    for (size_t i = 0; i < std::size(rest) && 3 + i < lines.size(); ++i)
        if (rest[i])
            *rest[i] = line(3 + i);
    // Used as a switch: any value but 1, the unknown value included, becomes 0.
    c.StackBySize = c.StackBySize == 1 ? 1 : 0;

    const int32_t imageCode = c.ImageHeader[ImageHeaderField::Code];
    // The image's code start, or 0x400 if it gives none, is the default. A setting equal to it
    // becomes -1, meaning "follow the default"; any other setting wins. Without an image value,
    // 0x400 in the file gives CodeSetting -1 and Code 0x400, while 0x2000 stays in CodeSetting and
    // becomes Code as well.
    c.Code = imageCode != 0 ? imageCode : 0x400;
    if (c.CodeSetting == c.Code)
        c.CodeSetting = -1;
    else if (c.CodeSetting != -1)
        c.Code = c.CodeSetting;
    if (c.ImageHeader[ImageHeaderField::Idata] != 0)
        c.IdataStart = c.ImageHeader[ImageHeaderField::Idata];
    // The image's Xdata start overrides the file's, and a fixed start rules out placing the data
    // after the code, so that switch goes off. XdataLinked still holds the value from the file.
    if (c.ImageHeader[ImageHeaderField::Xdata] != 0) {
        c.Xdata = c.ImageHeader[ImageHeaderField::Xdata];
        c.XdataAfterCode = 0;
    }
}

void ProjectLoader::ReadOptionalSettings() {
    ProjectConfiguration& c = model_.Configuration();
    const std::string& targetDir = c.TargetDir;

    if (const size_t trap = Section("TRAP"); trap != ProjectFileText::NotFound) {
        // The file keeps the third entry first.
        constexpr int entries[] = {2, 0, 1};
        for (int i = 0; i < 3; ++i)
            if (const size_t index = text_.SectionLine(trap, i + 1); index != ProjectFileText::NotFound)
                s_.debugger.SetTrap(entries[i], text_.Lines()[index]);
    }

    if (const size_t createLib = Section("CREATELIB"); createLib != ProjectFileText::NotFound) {
        const std::vector<std::string> lines = text_.SectionLines(createLib);
        // One number holds either a library mode from 1 to 3 or, with bit 0x80000 set, the
        // bootloader layout; the two cannot both apply. 0x80082000 gives size 0x2000 from the low
        // 16 bits and start 0x800 from the top 12. A start of 0 is taken as 0x400.
        const uint32_t packed = static_cast<uint32_t>(ReadHexLine(lines.empty() ? std::string() : lines[0]));
        if (packed >= 1 && packed <= 3)
            c.LibraryMode = static_cast<int32_t>(packed);
        if (packed & 0x80000u) {
            c.FixedSizeBootloader = 1;
            c.BootloaderSize = static_cast<int32_t>(packed & 0xFFFFu);
            const uint32_t protectedStart = (packed >> 20) & 0xFFFu;
            c.ProtectedAreaStart = protectedStart != 0 ? static_cast<int32_t>(protectedStart) : 0x400;
        }
        // An empty or missing line leaves the field as it was, rather than resolving an empty name
        // to the target folder.
        if (lines.size() > 1 && !lines[1].empty())
            c.LibraryFile = Absolute(lines[1], targetDir);
        if (lines.size() > 2 && !lines[2].empty())
            c.LibraryVersion = ReadHexLine(lines[2]) & 0xFFFF;
    }

    // An empty line leaves the output unnamed; the save then writes the project's default name.
    const std::string hexLine = FirstLine(Section("HEX"));
    c.HexFile = hexLine.empty() ? std::string() : Absolute(hexLine, targetDir);

    // ItemReader reads from the line it is given: each line is held while it is read.
    const std::string optimizeLine = FirstLine(Section("OPTIMIZE"));
    ItemReader optimize(optimizeLine);
    // The items have no names and count by position, so these reads must stay in the order in
    // which the line is written.
    c.OptimizeMode = optimize.NextHex(UnknownValueSigned);
    c.COptimizationLevel = optimize.NextHex(2);
    c.ShowOriginalCode = optimize.NextHex(0);
    c.DisableCWarnings = optimize.NextHex(0);
    // The optimiser's pass switches, far-pointer rewrite and call checks follow; a file that
    // lacks them leaves the placeholder items 0, which the optimiser reads as "never stored".
    const std::vector<std::string> optimizeLines = text_.SectionLines(Section("OPTIMIZE"));
    if (optimizeLines.size() > 1) {
        ItemReader switches(optimizeLines[1]);
        for (int32_t& item : c.OptimizerDebug)
            item = switches.NextHex(0);
    }
    if (optimizeLines.size() > 2)
        c.OptimizerSwitch1 = ItemReader(optimizeLines[2]).NextHex(1);
    if (optimizeLines.size() > 3)
        c.OptimizerSwitch2 = ItemReader(optimizeLines[3]).NextHex(1);

    c.UserDefinitions = text_.SectionLines(Section("USERVARS"));

    const std::string embedLine = FirstLine(Section("EMBED"));
    ItemReader embed(embedLine);
    c.AsmOption = embed.NextNumber(UnknownValueSigned);
    // ReadMap sets this field too when the image header has a value for it, so the order in which
    // the two methods run decides which value stays.
    c.IdataStart = embed.NextNumber(UnknownValueSigned);
    c.CodeHighStart = embed.NextNumber(UnknownValueSigned);
    c.DebugEnabled = embed.NextNumber(1);
    c.AsmWarningLevel = embed.NextNumber(3);

    const std::string traceLine = FirstLine(Section("TRACE"));
    c.TraceEnabled = ItemReader(traceLine).NextNumber(UnknownValueSigned);

    if (const size_t binary = Section("BINARY"); binary != ProjectFileText::NotFound) {
        const std::vector<std::string> lines = text_.SectionLines(binary);
        if (lines.size() > 2 && !lines[2].empty())
            c.FirmwareVersion = lines[2].substr(0, 8);
        // The second line is held in a local even when missing; an empty one makes each read below
        // return its default.
        const std::string itemLine = lines.size() > 1 ? lines[1] : std::string();
        ItemReader items(itemLine);
        c.FirmwareSignature = items.NextNumber(0x4B45);
        c.OutputReserved1 = items.NextNumber(1);
        c.OutputReserved2 = items.NextNumber(0);
        c.OutputReserved3 = items.NextNumber(0);
        // The value is dropped, but the read must stay: without it, each later item would be taken
        // from the place before its own.
        items.NextNumber(1); // always written as 1
        c.FillPattern = items.NextNumber(0xFFFF);
        // The file counts modes from 0 and the model from 1, so 0 or a missing item gives 1. The
        // sum is unsigned because adding 1 to the largest int32_t would overflow, which is
        // undefined for signed numbers.
        c.OutputFileMode = static_cast<int32_t>(static_cast<uint32_t>(items.NextNumber(0)) + 1u);
        c.SplitAddress = items.NextNumber(-1);
        c.DfuVendorId = items.NextNumber(0);
        c.DfuProductId = items.NextNumber(0);
        c.DfuId = items.NextNumber(0);
        c.DfuLoadAddress = items.NextNumber(0);
    }

    if (const size_t fuses = Section("FUSEB7X0"); fuses != ProjectFileText::NotFound) {
        const std::string fuseLine = FirstLine(fuses);
        ItemReader items(fuseLine);
        for (int32_t& fuse : c.Fuses)
            fuse = items.NextNumber(UnknownValueSigned);
    } else {
        // The defaults depend on the chip, so the target must have been read before. They apply
        // only when the section is missing; a section with too few items gets the unknown value
        // for the rest.
        c.Fuses = DefaultFuses(c.Profile.Cpu().chipId);
    }
    if (const size_t debugOption = Section("DBGOPT"); debugOption != ProjectFileText::NotFound) {
        const std::string debugLine = FirstLine(debugOption);
        c.DebugOption = ItemReader(debugLine).NextNumber(UnknownValueSigned);
    }
}

void ProjectLoader::ReadHistories() {
    // The histories are an optional service; without them the sections are passed over.
    if (!s_.histories)
        return;
    TextHistories& histories = *s_.histories;
    // Emptied even if the file has no history sections, so no entries of the previous
    // configuration stay in the lists.
    histories.ClearAll();
    for (LruList* list : {&histories.quickWatch, &histories.replace, &histories.find}) {
        // The list's own name is the section keyword, so renaming a list changes which section is
        // read. A missing section simply yields no lines.
        const size_t header = Section(list->Name().c_str());
        for (const std::string& line : text_.SectionLines(header)) {
            // The list says how many numbers its entries carry, and the parser uses that count to
            // part them from the text.
            HistoryEntryText entry = ParseHistoryEntry(line, static_cast<size_t>(list->NumberCount()));
            LruEntry& added = list->Append(entry.text);
            // Bounded by both sizes: surplus numbers are dropped, and missing ones leave the
            // values that Append gave the entry.
            for (size_t i = 0; i < entry.numbers.size() && i < added.numbers.size(); ++i)
                added.numbers[i] = static_cast<int32_t>(entry.numbers[i]);
        }
    }
}

} // namespace qor
