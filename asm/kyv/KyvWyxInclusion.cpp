// Wyx programs included in a Kyv source ($INCWYX, $INCWYXDEFLATE). Each statement gets one
// nested CAsm24, driven in step with the Kyv run: the preprocessor loads the Wyx source into
// it, pass 1 runs the Wyx pass 1, takes over its debug records and reserves the image's room,
// pass 2 runs the Wyx pass 2 and places the image (three bytes per Wyx word, or one zFED
// block), its object lines, its listing ('>' lines) and its diagnostics into the Kyv results.
#include "asm/kyv/CAsm16.h"

#include "asm/BuildEnvironment.h"
#include "asm/kyv/KyvListing.h"
#include "asm/wyx/CAsm24.h"
#include "asm/wyx/WyxInclusionStatement.h"
#include "common/Numbers.h"
#include "common/Paths.h"
#include "common/SequentialFiles.h"
#include "common/TextHelpers.h"
#include "common/UnknownValue.h"

namespace qor {
namespace {

// Kyv words that n Wyx words take as three bytes each, padded to an even byte count.
int32_t PlainImageWords(int32_t wyxWords) {
    return static_cast<int32_t>((3 * static_cast<int64_t>(wyxWords) + 1) / 2);
}

// The Wyx image's size as the location counter sees it: the compressed block's words, or
// three bytes per Wyx word.
int32_t ImageWords(const CAsm24& wyx, int32_t plainWords) {
    return wyx.deflate ? wyx.CompressedSize() : plainWords;
}

} // namespace

std::unique_ptr<CAsm24> CAsm16::NewWyxProgram() {
    return std::make_unique<CAsm24>(env_, *this, directory_, ChipRow(), readCache_);
}

void CAsm16::PrepareWyxCall(CAsm24& wyx) {
    wyx.oldSyntax = oldSyntax_;
    wyx.state.newOperatorFlag = newOperatorSeen_;
}

bool CAsm16::IncludeWyx(const AsmSourceLine& line, bool deflate) {
    const WyxInclusionStatement statement = ParseWyxInclusion(line.text);
    if (statement.fileName.empty()) {
        ReportError(statement.directive + ": Wyx source file name is missing");
        return true;
    }
    if (wyxPrograms_.Full()) {
        ReportError(statement.directive + ": more than " + IntToString(WyxInclusionTable::MaxPrograms) +
                    " Wyx programs in one Kyv source");
        wyxPrograms_.Advance();
        return true;
    }

    const std::string sourceFileName = ppFileName_;
    WyxProgramEntry& entry = wyxPrograms_.Add(NewWyxProgram());
    CAsm24& wyx = *entry.program;
    wyx.deflate = deflate;
    PrepareWyxCall(wyx);

    std::string fileName = statement.fileName;
    env_.ResolveIncludeName(fileName, "");
    std::string fullPath = PathMakeAbsolute(PathDirectory(sourceFileName), fileName);

    uint32_t signature = HashNameNoCase(PathBaseName(sourceFileName) + PathBaseName(fileName) + statement.parameter);
    if (signature & 0x800000u)
        signature |= 0xFF000000u;
    wyx.signature = signature;

    const SequentialReadCache::CachedFile* file = readCache_.Get(PathToFileSystem(fullPath));
    if (!file) {
        fullPath = options.sourceFolder + fileName;
        file = readCache_.Get(PathToFileSystem(fullPath));
    }
    if (!file) {
        ReportError(fileName + ": Cannot find include file, Kyv assembly stopped");
        wyx.Assemble("", CAsm24::ModeLoad, listing_->Count());
        wyxPrograms_.Advance();
        return false;
    }
    // Messages and debug records name the file as the file system spells it.
    if (std::string found = ResolveExistingPath(PathToFileSystem(fullPath)); !found.empty())
        fullPath = found;

    wyx.wyxSourceFolder = PathDirectory(fullPath);
    wyx.outputFolder = options.outputFolder;

    // Upper case as the statement was written: NAME:symbol references are compared so, and
    // the include look-up may have given the name as the file system spells it.
    std::string programName = AsciiUpperCopy(PathBaseName(fileName));
    if (!statement.parameter.empty() && ValidateNewSymbol(statement.parameter, false))
        programName = statement.parameter;
    entry.name = programName;
    wyx.programName = programName;

    wyx.sourceLines.clear();
    file->Read(wyx.sourceLines);
    wyx.defines = options.buildDefines;
    wyx.defines.push_back("_QORLAN_WYX_BUILD");

    wyx.Assemble(fullPath, CAsm24::ModeLoad, listing_->Count());
    wyxPrograms_.Advance();
    return true;
}

void CAsm16::SkipWyxInclusion(const AsmSourceLine& line) {
    if (ParseWyxInclusion(line.text).fileName.empty())
        return;
    if (WyxProgramEntry* entry = wyxPrograms_.AtRunning())
        entry->placed = false;
    wyxPrograms_.Advance();
}

void CAsm16::IncludeWyxPass1(const AsmSourceLine& line, bool) {
    if (ParseWyxInclusion(line.text).fileName.empty())
        return;
    WyxProgramEntry* entry = wyxPrograms_.AtRunning();
    if (!entry) {
        wyxPrograms_.Advance();
        return;
    }
    CAsm24& wyx = *entry->program;
    const int32_t areaIndex = openArea_.area.empty() ? 0 : currentArea_;
    wyx.debugRecords = options.autoDebugRecords;
    wyx.debugNumber = areaIndex;
    wyx.debugBase = locationCounter_;
    wyx.imageArea = areaIndex;
    wyx.imageStart = locationCounter_;
    PrepareWyxCall(wyx);
    wyx.Assemble("", CAsm24::ModePass1, listing_->Count());

    for (const std::string& record : wyx.DebugRecords()) {
        std::string first, keyword, field2, field3, field4, field5;
        SplitBlankFields(record, &first, &keyword, &field2, &field3, &field4, &field5);
        if (keyword != ".dbsym" || field3 == "$SIGNATURE") {
            debugRecords_.Add(record);
            continue;
        }
        WyxValue value;
        if (!wyx.LookupSymbol(field4, value))
            continue;
        const uint32_t flags = static_cast<uint32_t>(value.relocationClass);
        if (flags & 0x80000000u) {
            if (InRomArea()) {
                field5 = "ks";
            } else {
                field5 = "s";
                if (openArea_.area == "iram")
                    ReportError("Cannot reference IRAM Kyv symbol from Wyx program");
            }
        } else {
            field2 = "l";
        }
        if (flags == 1)
            field3.insert(0, 1, '%');
        debugRecords_.Add(first + " " + keyword + " " + field2 + " " + field3 + " " +
                          IntToString(static_cast<int32_t>(value.value.ToFixedWord(0))) + " " + field5);
    }

    const int32_t start = locationCounter_;
    const int32_t plainWords = PlainImageWords(wyx.HighestLocation());
    AdvanceWords(ImageWords(wyx, plainWords));
    if (options.autoDebugRecords) {
        const int32_t address = wyx.deflate ? start + plainWords : locationCounter_;
        AddDebugRecord(" .dbline 0 " + HexToString(static_cast<uint32_t>(address)));
    }
    if (dollar_)
        dollar_->value = AsmValue::FromInt(locationCounter_);
    RaiseHighestCode();
    wyxPrograms_.Advance();
}

void CAsm16::IncludeWyxPass2(const std::string& scannedText, const AsmSourceLine& line) {
    if (ParseWyxInclusion(line.text).fileName.empty())
        return;
    WyxProgramEntry* entry = wyxPrograms_.AtRunning();
    if (!entry || !entry->placed) {
        wyxPrograms_.Advance();
        return;
    }
    CAsm24& wyx = *entry->program;
    std::string label, operation, operand1, operand2, operand3;
    SplitStatement(AsciiUpperCopy(scannedText), label, operation, operand1, operand2, operand3);

    wyx.imageArea = openArea_.area.empty() ? 0 : currentArea_;
    wyx.imageStart = locationCounter_;
    PrepareWyxCall(wyx);
    // The Wyx lines come after the sizes line of a compressed program, whose numbers pass 1's
    // trial already knows; the program's listing lines start one line later then.
    const bool sizesLine = wyx.deflate && wyx.CompressedSize() != 0 && wyx.HighestLocation() > 0;
    wyx.Assemble("", CAsm24::ModePass2, listing_->Count() + (sizesLine ? 1 : 0));

    const std::vector<uint32_t>& cells = wyx.Image().Cells();
    const int32_t words = static_cast<int32_t>(cells.size());
    const int32_t plainWords = PlainImageWords(words);
    const int32_t compressed = wyx.deflate ? wyx.CompressedSize() : 0;
    if (compressed != 0 && plainWords > 0) {
        const int32_t saved = plainWords - compressed;
        ListLine(">>>> Sizes in Kyv words - before deflate= " + IntToString(plainWords) +
                     ", after deflate= " + IntToString(compressed) + ", saved= " + IntToString(saved) + " (" +
                     IntToString(static_cast<int32_t>(static_cast<int64_t>(saved) * 100 / plainWords)) + "%) <<<<",
                 -1);
    }

    if (listing_->Module()) {
        ProgramModuleRef wyxModule = directory_.NextModule(listing_->Module());
        if (wyxModule)
            wyxModule.SetWyxImage(locationCounter_, plainWords);
    }

    const bool absolute = openArea_.area.empty();
    if (absolute && words > 0) {
        // A compressed program occupies its block's words, so the block is what the image
        // holds there; the plain bytes would run over the code that follows it.
        std::vector<uint8_t> bytes;
        if (compressed != 0) {
            bytes = wyx.CompressedBlock();
        } else {
            bytes.reserve(static_cast<size_t>(3 * words + 1));
            for (const uint32_t cell : cells) {
                bytes.push_back(static_cast<uint8_t>(cell));
                bytes.push_back(static_cast<uint8_t>(cell >> 8));
                bytes.push_back(static_cast<uint8_t>(cell >> 16));
            }
        }
        if (bytes.size() % 2)
            bytes.push_back(0);
        bool overlap = false;
        for (size_t k = 0; 2 * k < bytes.size(); ++k) {
            const uint32_t address = static_cast<uint32_t>(locationCounter_) + static_cast<uint32_t>(k);
            if (address >= ImageCells) {
                ReportError("Word address " + HexString8(address) + " outside the code image");
                break;
            }
            if (writtenImage_[address] != UnknownValue)
                overlap = true;
            const uint32_t word = bytes[2 * k] | static_cast<uint32_t>(bytes[2 * k + 1]) << 8;
            codeImage_[address] = word;
            writtenImage_[address] = word;
        }
        if (overlap)
            ReportMessage("Data overlap by Wyx code", 1);
    }

    for (const std::string& objectLine : wyx.ObjectLines())
        objectText_.Add(objectLine);

    AdvanceWords(compressed != 0 ? compressed : plainWords);
    if (dollar_)
        dollar_->value = AsmValue::FromInt(locationCounter_);

    if (operand1 != "NOLIST") {
        for (std::string_view listed : wyx.Listing())
            ListLine(">" + std::string(listed), -1);
    } else if (absolute) {
        ReportMessage("Debugging of this Wyx program portion will not be possible", 3);
    }

    for (const std::string& message : wyx.Messages())
        diagnostics_.Add(message);
    errorCount_ += wyx.ErrorCount();
    warningCount_ += wyx.WarningCount();
    wyxPrograms_.Advance();
}

bool CAsm16::LookupWyxProgramSymbol(std::string_view name, uint32_t* value, uint32_t* flags, bool& found) {
    const size_t colon = name.find(':');
    CAsm24* wyx = wyxPrograms_.FindKnown(AsciiUpperCopy(name.substr(0, colon)));
    if (!wyx)
        return false;
    WyxValue result;
    found = wyx->LookupSymbol(AsciiUpperCopy(name.substr(colon + 1)), result);
    if (value)
        *value = result.value.ToFixedWord(0);
    if (flags)
        *flags = SymbolFlag::Absolute;
    return true;
}

} // namespace qor
