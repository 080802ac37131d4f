// The three stages of a Wyx inclusion and the NAME:symbol look-up into its program.
#include "asm/kyv/passes/KyvWyxInclusion.h"

#include "asm/base/BuildEnvironment.h"
#include "asm/base/CStrArray.h"
#include "asm/base/SymbolHashMap.h"
#include "asm/kyv/front/Asm16Options.h"
#include "asm/kyv/front/KyvChipState.h"
#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/KyvExpressionEvaluator.h"
#include "asm/kyv/front/KyvModuleSwitches.h"
#include "asm/kyv/front/KyvRunInputs.h"
#include "asm/kyv/front/KyvRunParts.h"
#include "asm/kyv/front/KyvSegments.h"
#include "asm/kyv/front/KyvStatementFields.h"
#include "asm/kyv/front/KyvStatementLexer.h"
#include "asm/kyv/front/KyvSymbolTable.h"
#include "asm/kyv/front/KyvWordEmitter.h"
#include "asm/kyv/passes/KyvDebugRecords.h"
#include "asm/wyx/CAsm24.h"
#include "asm/wyx/passes/WyxInclusionStatement.h"
#include "common/AsmSourcefile.h"
#include "common/Numbers.h"
#include "common/Paths.h"
#include "common/SequentialFiles.h"
#include "common/TextHelpers.h"
#include "common/UnknownValue.h"

namespace qor {
namespace {

// Kyv words that n Wyx words take as three bytes each, padded to an even byte count.
int32_t PlainImageWords(int32_t wyxWords) {
    // Rounds up to whole Kyv words: 3 Wyx words are 9 bytes, and (9 + 1) / 2 gives 5 words, the
    // last one half filled. The product is taken in 64 bits so that a large count does not
    // overflow before the division.
    return static_cast<int32_t>((3 * static_cast<int64_t>(wyxWords) + 1) / 2);
}

} // namespace

KyvWyxInclusion::KyvWyxInclusion(const KyvRunParts& parts, KyvSegments& segments, KyvWordEmitter& words,
                                 KyvDebugRecords& debugRecords)
    : chip_(parts.chip), switches_(parts.switches), inputs_(parts.inputs), options_(parts.options),
      reporter_(parts.reporter), lexer_(parts.lexer), evaluator_(parts.evaluator), symbols_(parts.symbols),
      segments_(segments), words_(words), debugRecords_(debugRecords) {}

std::unique_ptr<CAsm24> KyvWyxInclusion::NewProgram() {
    // The program gets this object as its includer, so its questions about the run come back
    // through the Includer methods below. It also shares the run's read cache.
    return std::make_unique<CAsm24>(inputs_.environment, *this, inputs_.directory, chip_.ChipRow(), inputs_.readCache);
}

bool KyvWyxInclusion::LookupIncluderSymbol(std::string_view name, uint32_t* value, uint32_t* flags) const {
    // The name is looked up as seen from the inclusion statement that Assemble last stored, not
    // from a line of the Wyx source.
    return symbols_.Lookup(includedAt_, name, value, flags);
}

bool KyvWyxInclusion::IncluderRelocatable() const {
    return switches_.relocatable;
}

int32_t KyvWyxInclusion::IncluderWarningLevel() const {
    return options_.warningLevel;
}

int32_t KyvWyxInclusion::IncluderObjectRecordFormat() const {
    return options_.objectRecordFormat;
}

void KyvWyxInclusion::Assemble(const KyvSourceLocation& at, CAsm24& wyx, const std::string& text, int mode,
                               int32_t listingLinesBefore) {
    // Set before the nested call, because the program can ask for symbols of this run while it is
    // being assembled, and LookupIncluderSymbol needs the location by then.
    includedAt_ = at;
    // Syntax and operator state are handed over again before each stage, since the Kyv source can
    // change them between the load and the passes.
    wyx.oldSyntax = evaluator_.OldSyntax();
    wyx.state.newOperatorFlag = lexer_.NewOperatorSeen();
    wyx.Assemble(text, mode, words_.ListingLineCount() + listingLinesBefore);
}

bool KyvWyxInclusion::Include(const KyvSourceLocation& at, const AsmSourceLine& line, const std::string& sourceFileName,
                              bool deflate) {
    const WyxInclusionStatement statement = ParseWyxInclusion(line.text);
    // A statement without a file name takes no table entry and does not advance the table. Skip,
    // Pass1 and Pass2 return early on the same test, which keeps the statements and the programs
    // paired.
    if (statement.fileName.empty()) {
        reporter_.ReportError(at, statement.directive + ": Wyx source file name is missing");
        return true;
    }
    if (programs_.Full()) {
        reporter_.ReportError(at, statement.directive + ": more than " + IntToString(WyxInclusionTable::MaxPrograms) +
                                      " Wyx programs in one Kyv source");
        // The refused statement still counts as one position, because the later passes advance for
        // it too; without this they would run the wrong program for the statements after it.
        programs_.Advance();
        return true;
    }

    WyxProgramEntry& entry = programs_.Add(NewProgram());
    CAsm24& wyx = *entry.program;
    // Set once here; both passes read it back to choose between the compressed block and the plain
    // bytes.
    wyx.placement.deflate = deflate;

    std::string fileName = statement.fileName;
    inputs_.environment.ResolveIncludeName(fileName, "");
    std::string fullPath = PathMakeAbsolute(PathDirectory(sourceFileName), fileName);

    // Both base names and the parameter enter the hash, so including one file twice with different
    // parameters hashes different texts.
    uint32_t signature = HashNameNoCase(PathBaseName(sourceFileName) + PathBaseName(fileName) + statement.parameter);
    // Bit 23 is treated as the sign of a 24-bit number and copied into the top byte: 0x800001
    // becomes 0xFF800001, while 0x7FFFFF stays as it is.
    if (signature & 0x800000u)
        signature |= 0xFF000000u;
    wyx.signature = signature;

    const SequentialReadCache::CachedFile* file = inputs_.readCache.Get(PathToFileSystem(fullPath));
    // The directory of the including source goes first; the source folder of the options is tried
    // only when nothing is found there. That folder is joined without a separator, so it has to
    // end in one.
    if (!file) {
        fullPath = options_.sourceFolder + fileName;
        file = inputs_.readCache.Get(PathToFileSystem(fullPath));
    }
    if (!file) {
        reporter_.ReportError(at, fileName + ": Cannot find include file, Kyv assembly stopped");
        // The program is already in the table, so it is still taken through its load stage, with
        // no source, and the table advances before the false result stops the assembly.
        Assemble(at, wyx, "", CAsm24::ModeLoad, 0);
        programs_.Advance();
        return false;
    }
    // Messages and debug records name the file as the file system spells it.
    if (std::string found = ResolveExistingPath(PathToFileSystem(fullPath)); !found.empty())
        fullPath = found;

    wyx.wyxSourceFolder = PathDirectory(fullPath);
    wyx.outputFolder = options_.outputFolder;

    // Upper case as the statement was written: NAME:symbol references are compared so, and
    // the include look-up may have given the name as the file system spells it.
    std::string programName = AsciiUpperCopy(PathBaseName(fileName));
    // A parameter replaces the file's name as the program name only if it is acceptable as a new
    // symbol name; otherwise the upper-case base name stays in force.
    if (!statement.parameter.empty() && symbols_.ValidateNewName(at, statement.parameter, false))
        programName = statement.parameter;
    entry.name = programName;
    wyx.programName = programName;

    // Emptied first so that the program holds the lines of this file alone.
    wyx.sourceLines.clear();
    file->Read(wyx.sourceLines);
    wyx.defines = options_.buildDefines;
    wyx.defines.push_back("_QORLAN_WYX_BUILD");

    // Name, folders, source lines and defines have to be in place by now, as this call loads the
    // program. The later passes hand over an empty text and work on the same CAsm24.
    Assemble(at, wyx, fullPath, CAsm24::ModeLoad, 0);
    programs_.Advance();
    return true;
}

void KyvWyxInclusion::Skip(const AsmSourceLine& line) {
    if (ParseWyxInclusion(line.text).fileName.empty())
        return;
    // Pass2 tests this mark, so a statement refused in pass 1 places no image in pass 2, where no
    // room was reserved for it.
    if (WyxProgramEntry* entry = programs_.AtRunning())
        entry->placed = false;
    programs_.Advance();
}

void KyvWyxInclusion::Pass1(const KyvSourceLocation& at, const AsmSourceLine& line) {
    if (ParseWyxInclusion(line.text).fileName.empty())
        return;
    WyxProgramEntry* entry = programs_.AtRunning();
    // Even without a program at this position the table moves on, to stay in step with the
    // statements.
    if (!entry) {
        programs_.Advance();
        return;
    }
    CAsm24& wyx = *entry->program;
    const int32_t areaIndex = segments_.OpenAreaIndex();
    wyx.debugRecords = options_.autoDebugRecords;
    wyx.debugNumber = areaIndex;
    // Base and start are the location counter before the image is accounted for; the program is
    // assembled for that address, so they must be set before the run.
    wyx.debugBase = segments_.LocationCounter();
    wyx.placement.area = areaIndex;
    wyx.placement.start = segments_.LocationCounter();
    Assemble(at, wyx, "", CAsm24::ModePass1, 0);
    const WyxRunResults run = wyx.Results();

    // Done while the area of the inclusion is open, because the rewriting of symbols depends on
    // whether that area is ROM or iram.
    TakeDebugRecords(at, wyx, run.debugRecords);

    // Kept from before the advance: the closing line record of a compressed program is computed
    // from it.
    const int32_t start = segments_.LocationCounter();
    const int32_t plainWords = PlainImageWords(run.highestLocation);
    // The image's size as the location counter sees it: the compressed block's words, or three
    // bytes per Wyx word.
    segments_.AdvanceWords(at, wyx.placement.deflate ? run.compressedSize : plainWords);
    if (options_.autoDebugRecords) {
        // For a compressed program the closing record lies at the end of the unpacked size, not of
        // the block. With start 0x100, 150 plain words and a block of 90, the record says 0x196,
        // although the counter advanced by only 90 words.
        const int32_t address = wyx.placement.deflate ? start + plainWords : segments_.LocationCounter();
        debugRecords_.Add(" .dbline 0 " + HexToString(static_cast<uint32_t>(address)));
    }
    // The dollar value and the highest code address follow from the location counter, so both are
    // brought up to date after the advance.
    segments_.UpdateDollar();
    segments_.RaiseHighestCode();
    programs_.Advance();
}

void KyvWyxInclusion::Pass2(const KyvSourceLocation& at, const std::string& scannedText, const AsmSourceLine& line) {
    if (ParseWyxInclusion(line.text).fileName.empty())
        return;
    WyxProgramEntry* entry = programs_.AtRunning();
    // Covers a position without a program as well as one that Skip marked in pass 1; the table
    // advances in both cases.
    if (!entry || !entry->placed) {
        programs_.Advance();
        return;
    }
    CAsm24& wyx = *entry->program;
    std::string label, operation, operand1, operand2, operand3;
    // Split from upper-case text, so the NOLIST comparison further down accepts any case.
    kyv::SplitStatement(AsciiUpperCopy(scannedText), label, operation, operand1, operand2, operand3);

    wyx.placement.area = segments_.OpenAreaIndex();
    wyx.placement.start = segments_.LocationCounter();
    // The Wyx lines come after the sizes line of a compressed program, whose numbers pass 1's
    // trial already knows; the program's listing lines start one line later then.
    const WyxRunResults trial = wyx.Results();
    const bool sizesLine = wyx.placement.deflate && trial.compressedSize != 0 && trial.highestLocation > 0;
    Assemble(at, wyx, "", CAsm24::ModePass2, sizesLine ? 1 : 0);

    const WyxRunResults run = wyx.Results();
    const int32_t words = static_cast<int32_t>(run.image.size());
    const int32_t plainWords = PlainImageWords(words);
    const int32_t compressed = wyx.placement.deflate ? run.compressedSize : 0;
    // With 150 plain words and a block of 90, saved is 60 and the line shows 40%. A block larger
    // than the plain image gives a negative saving. The test on plainWords also keeps the division
    // from a zero divisor.
    if (compressed != 0 && plainWords > 0) {
        const int32_t saved = plainWords - compressed;
        words_.ListLine(at,
                        ">>>> Sizes in Kyv words - before deflate= " + IntToString(plainWords) +
                            ", after deflate= " + IntToString(compressed) + ", saved= " + IntToString(saved) + " (" +
                            IntToString(static_cast<int32_t>(static_cast<int64_t>(saved) * 100 / plainWords)) +
                            "%) <<<<",
                        -1);
    }

    if (ProgramModuleRef listingModule = words_.ListingModule()) {
        ProgramModuleRef wyxModule = inputs_.directory.NextModule(listingModule);
        if (wyxModule)
            wyxModule.SetWyxImage(segments_.LocationCounter(), plainWords);
    }

    // An open area without a name means an absolute assembly. Only then are image words written
    // here; the object lines below are passed on in either case.
    const bool absolute = segments_.OpenArea().area.empty();
    // A compressed program occupies its block's words, so the block is what the image holds
    // there; the plain bytes would run over the code that follows it.
    if (absolute && words > 0)
        PlaceImage(at, compressed != 0 ? run.compressedBlock : run.imageBytes);

    for (const std::string& objectLine : run.objectLines)
        words_.AddObjectLine(objectLine);

    // Moves by the size of what was placed, the block if there is one and the plain image
    // otherwise, so that the following code starts right behind it.
    segments_.AdvanceWords(at, compressed != 0 ? compressed : plainWords);
    segments_.UpdateDollar();

    if (operand1 != "NOLIST") {
        for (const std::string& listed : run.listing)
            words_.ListLine(at, ">" + listed, -1);
    } else if (absolute) {
        reporter_.ReportMessage(at, "Debugging of this Wyx program portion will not be possible", 3);
    }

    // The nested messages are handed over together with the program's error and warning counts, so
    // that its failures count in the Kyv run.
    CStrArray messages;
    for (const std::string& message : run.messages)
        messages.Add(message);
    reporter_.TakeNested(messages, run.errors, run.warnings);
    programs_.Advance();
}

void KyvWyxInclusion::TakeDebugRecords(const KyvSourceLocation& at, CAsm24& wyx,
                                       const std::vector<std::string>& records) {
    for (const std::string& record : records) {
        std::string first, keyword, field2, field3, field4, field5;
        kyv::SplitBlankFields(record, &first, &keyword, &field2, &field3, &field4, &field5);
        // Only symbol records need rewriting. Other records, and the $SIGNATURE symbol, go over
        // unchanged.
        if (keyword != ".dbsym" || field3 == "$SIGNATURE") {
            debugRecords_.AddAsWritten(record);
            continue;
        }
        WyxValue value;
        // A symbol that the program cannot resolve has no address to give, so its record is
        // dropped without a message.
        if (!wyx.LookupSymbol(wyx.Here(), field4, value))
            continue;
        const uint32_t flags = static_cast<uint32_t>(value.relocationClass);
        // The top bit of the relocation class separates two kinds of symbol. With it set, the last
        // field is rewritten by the open area, ks in ROM and s elsewhere; with it clear, the
        // record is marked l and keeps its last field.
        if (flags & 0x80000000u) {
            if (segments_.InRomArea()) {
                field5 = "ks";
            } else {
                field5 = "s";
                if (segments_.OpenArea().area == "iram")
                    reporter_.ReportError(at, "Cannot reference IRAM Kyv symbol from Wyx program");
            }
        } else {
            field2 = "l";
        }
        // Class 1 has the top bit clear, so such a symbol gets the % prefix in addition to the l
        // mark.
        if (flags == 1)
            field3.insert(0, 1, '%');
        debugRecords_.AddAsWritten(first + " " + keyword + " " + field2 + " " + field3 + " " +
                                   IntToString(static_cast<int32_t>(value.value.ToFixedWord(0))) + " " + field5);
    }
}

void KyvWyxInclusion::PlaceImage(const KyvSourceLocation& at, std::vector<uint8_t> bytes) {
    // The bytes are a copy of the caller's, so an odd count can be padded with a zero to complete
    // the last word.
    if (bytes.size() % 2)
        bytes.push_back(0);
    bool overlap = false;
    for (size_t k = 0; 2 * k < bytes.size(); ++k) {
        // Computed unsigned, so a negative counter turns into a huge address and is caught by the
        // range test. The first address out of range ends the placing with a single error; the
        // words before it stay placed.
        const uint32_t address = static_cast<uint32_t>(segments_.LocationCounter()) + static_cast<uint32_t>(k);
        if (address >= KyvWordEmitter::CodeSpaceWords) {
            reporter_.ReportError(at, "Word address " + HexString8(address) + " outside the code image");
            break;
        }
        // The low byte comes first: bytes 34 12 become the word 0x1234.
        const uint32_t word = bytes[2 * k] | static_cast<uint32_t>(bytes[2 * k + 1]) << 8;
        // The compound form still calls PlaceImageWord after an overlap was seen, so every word in
        // range is written and the overlap is reported once after the loop.
        overlap |= words_.PlaceImageWord(address, word);
    }
    if (overlap)
        reporter_.ReportMessage(at, "Data overlap by Wyx code", 1);
}

bool KyvWyxInclusion::LookupProgramSymbol(std::string_view name, uint32_t* value, uint32_t* flags, bool& found) {
    const size_t colon = name.find(':');
    // The name must contain a colon, as both halves are cut at it. Each half is compared in upper
    // case. If the program is unknown, the result is false and found, value and flags are left
    // untouched.
    CAsm24* wyx = programs_.FindKnown(AsciiUpperCopy(name.substr(0, colon)));
    if (!wyx)
        return false;
    WyxValue result;
    // Value and flags are filled in even when the symbol is missing, so a caller has to look at
    // found before using them. Either pointer may be null.
    found = wyx->LookupSymbol(wyx->Here(), AsciiUpperCopy(name.substr(colon + 1)), result);
    if (value)
        *value = result.value.ToFixedWord(0);
    if (flags)
        *flags = SymbolFlag::Absolute;
    return true;
}

} // namespace qor
