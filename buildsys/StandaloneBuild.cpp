/*
 * Builds a single assembler source without a project, from the lines the caller hands over.
 * ChooseStandaloneSource settles which document is built. RunStandaloneBuild assembles it in
 * memory, filling the caller's symbol directory, then writes the listing and the object or binary
 * file, and finally reports memory use and, for an absolute program, the layout. The steps depend
 * on their order: the symbol lookup, the browse information and the layout read the directory that
 * the assembly filled, and the layout also reads result fields set just before it.
 */
#include "buildsys/StandaloneBuild.h"

#include "asm/AssembleFile.h"
#include "asm/base/BuildEnvironment.h"
#include "asm/kyv/EncryptedRegions.h"
#include "asm/kyv/front/SegmentAreaTable.h"
#include "asm/object/ProgramSymbolDirectory.h"
#include "common/AsmSourcefile.h"
#include "common/Paths.h"
#include "common/RemoveFile.h"
#include "common/SequentialFiles.h"
#include "common/TextHelpers.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace qor {

namespace {

// The extension is compared without its dot and in upper case, so "main.s" and "MAIN.S" both give
// "S".
std::string UpperExtension(const std::string& path) {
    return AsciiUpperCopy(PathExtension(path));
}

bool IsAssemblerSource(const std::string& path) {
    const std::string extension = UpperExtension(path);
    return extension == "S" || extension == "SRC";
}

// Leading blanks stay. A line of nothing but blanks becomes empty, because find_last_not_of then
// finds no position to cut at.
std::string WithoutTrailingBlanks(const std::string& line) {
    const size_t end = line.find_last_not_of(" \t\r\n");
    return end == std::string::npos ? std::string() : line.substr(0, end + 1);
}

// What the program takes of the target's memory: the areas of a relocatable module, or the
// segments and the trace FIFO of an absolute program.
StandaloneMemoryUse MemoryUseOf(const KyvAssemblyResults& assembly, std::optional<uint32_t> xdataPage) {
    StandaloneMemoryUse use;
    use.relocatable = assembly.relocatable;
    if (use.relocatable) {
        for (const auto& [name, locationCounter] : assembly.areas)
            use.areas.push_back({name, uint32_t(locationCounter)});
        // The segment, XDATA page and trace fields keep their defaults for a relocatable module;
        // only the areas describe it.
        return use;
    }
    // A segment the program never entered has no origin and no size.
    auto segment = [&assembly](int index, uint32_t& start, uint32_t& size) {
        const int32_t origin = std::max(assembly.firstOrigins[index], 0);
        start = uint32_t(origin);
        // With origin 0x100 and end 0x180 the size is 0x80. The lower bound of 0 keeps an end
        // below the origin from turning into a huge unsigned size.
        size = uint32_t(std::max(assembly.segmentEnds[index] - origin, 0));
    };
    segment(SegmentCode, use.codeStart, use.codeSize);
    segment(SegmentIdata, use.idataStart, use.idataSize);
    segment(SegmentXdata, use.xdataStart, use.xdataSize);
    // The page reads 0 when the program sets none, so this flag is what tells that case from a
    // real page 0.
    use.xdataPageSet = xdataPage.has_value();
    use.xdataPage = xdataPage.value_or(0);
    const TraceFifoState& trace = assembly.traceFifo;
    use.trace = trace.requested;
    use.traceDriverStart = uint32_t(trace.endOfCode);
    use.traceDriverSize = uint32_t(trace.driverSize);
    use.traceFifoStart = uint32_t(trace.fifoStart);
    use.traceFifoSize = uint32_t(trace.fifoSize);
    return use;
}

// Reads outputPath, xdataPage and memoryUse from the result, so these must be filled before the
// call.
StandaloneProgramLayout LayoutOf(const KyvAssemblyResults& assembly, const ProgramSymbolDirectory& directory,
                                 const StandaloneResult& result) {
    StandaloneProgramLayout layout;
    layout.listingPath = result.listingPath;
    layout.imagePath = result.outputPath;
    layout.xdataPage = result.xdataPage;
    for (int32_t index = 0; index < directory.GetModuleCount(); ++index) {
        const ProgramModule* module = directory.ModuleAt(index).Module();
        if (module && module->wyx)
            layout.wyxPrograms.push_back({module->WyxProgramName(), module->WyxImageAddress(), module->WyxImageSize()});
    }
    // The segment ranges are handed on only when the directory holds no Wyx program; otherwise
    // they keep their defaults and the list of programs describes the code.
    if (layout.wyxPrograms.empty()) {
        const StandaloneMemoryUse& use = result.memoryUse;
        layout.codeStart = use.codeStart;
        layout.codeSize = use.codeSize;
        layout.idataStart = use.idataStart;
        layout.idataSize = use.idataSize;
        layout.xdataStart = use.xdataStart;
        layout.xdataSize = use.xdataSize;
    }
    layout.target = assembly.target;
    // The FIFO address is given only when a trace was requested and its FIFO has a size; otherwise
    // the field keeps its default.
    const TraceFifoState& trace = assembly.traceFifo;
    if (trace.requested && trace.fifoSize != 0)
        layout.traceFifo = static_cast<uint32_t>(trace.fifoStart);
    return layout;
}

// The absolute program as the target loads it: its words, low byte first.
std::string ImageBytes(const KyvAssemblyResults& assembly, const BuildEnvironment& environment) {
    // A copy, because encryption changes the words in place and the assembly results must stay as
    // they are. It works on whole words, so it comes before the split into bytes.
    std::vector<uint16_t> words = assembly.codeWords;
    EncryptRegions(words, environment.aesRegions, environment.aesKey);
    std::string bytes(words.size() * 2, '\0');
    for (size_t i = 0; i < words.size(); ++i) {
        // The word 0x1234 becomes the bytes 0x34, 0x12, so the image is twice as many bytes long
        // as the program has words.
        bytes[2 * i] = char(words[i] & 0xFF);
        bytes[2 * i + 1] = char(words[i] >> 8);
    }
    return bytes;
}

} // namespace

// A C document is refused even when an assembler source is open elsewhere. Otherwise the document
// itself is preferred, and the first assembler source among the open paths is the fallback. The
// text is filled only when no source is chosen.
StandaloneChoice ChooseStandaloneSource(const std::string& documentPath, const std::vector<std::string>& openPaths) {
    if (UpperExtension(documentPath) == "C")
        return {std::nullopt, "C files should be declared in a project to be compiled"};
    if (IsAssemblerSource(documentPath))
        return {documentPath, {}};
    for (const std::string& path : openPaths)
        if (IsAssemblerSource(path))
            return {path, {}};
    return {std::nullopt, "No assembler source document found, cannot build"};
}

// An early return leaves memoryUse and layout unfilled; the reason is then the last entry in
// messages.
StandaloneResult RunStandaloneBuild(BuildEnvironment& environment, ProgramSymbolDirectory& directory,
                                    SequentialReadCache& readCache, const StandaloneRequest& request,
                                    const StandaloneBrowse* browse) {
    StandaloneResult result;
    std::string base = PathWithoutExtension(request.sourcePath);
    // Taken before a name given in the source can change the base, so the browse file is always
    // called after the source file.
    result.browsePath = base + ".dap";

    std::vector<std::string> lines;
    lines.reserve(request.lines.size());
    for (const std::string& line : request.lines)
        lines.push_back(WithoutTrailingBlanks(line));
    AssembleRequest assemble;
    assemble.sourcePath = request.sourcePath;
    // Only a pointer is passed, so the local list must live until the assembly is done.
    assemble.sourceLines = &lines;
    assemble.settings = request.settings;

    // Symbols of an earlier build must not remain: the XDATAPAGE lookup and the module list below
    // would find them.
    directory.Clear();
    AsmSourcefile source;
    LoadAssemblySource(assemble, source);
    const KyvAssemblyResults assembly = AssembleInMemory(environment, directory, readCache, assemble, source);

    // Errors in the source do not end the run here. The listing and the output file are still
    // written, and the count decides at the end whether the build succeeded.
    result.errors = assembly.errors + assembly.extraErrors;
    result.warnings = assembly.warnings;
    result.relocatable = assembly.relocatable;
    for (size_t i = 0; i < assembly.diagnostics.Count(); ++i)
        result.messages.emplace_back(assembly.diagnostics[i]);

    // A name the source gives its outputs keeps the case it is written in; it names files
    // beside the source and nowhere else.
    const std::string& named = assembly.moduleName;
    if (!named.empty()) {
        if (named.find_first_of("/\\") != std::string::npos || named == "." || named == "..") {
            result.messages.push_back("!E " + request.sourcePath + "(1) $NAME " + named +
                                      ": the output name must be a file name without folder");
            ++result.errors;
            // Returns before any output path is formed, so files from an earlier build are neither
            // written nor removed.
            return result;
        }
        base = PathDirectory(request.sourcePath) + named;
    }
    // A ".src" source gets a ".lst" listing, any other a ".lis" one.
    result.listingPath = base + (UpperExtension(request.sourcePath) == "SRC" ? ".lst" : ".lis");
    const std::string outputPath = base + (result.relocatable ? ".o" : ".bin");
    auto fail = [&](const std::string& path, const std::string& text) {
        result.messages.push_back("!E " + path + "(1) " + text);
        // An image left beside a listing it does not belong to would pass for the current one.
        RemoveFileIfPresent(outputPath);
        return result;
    };
    for (const std::string& path : {result.listingPath, outputPath})
        if (path == request.sourcePath || IsSameFile(path, request.sourcePath))
            return fail(path, "Output file would replace the source file");

    SequentialWriteFile listing;
    for (std::string_view line : assembly.listing)
        listing.AppendLine(line);
    if (!listing.WriteToFile(result.listingPath))
        return fail(result.listingPath, "Cannot write listing file");

    bool written = false;
    if (result.relocatable) {
        SequentialWriteFile object;
        for (std::string_view line : assembly.objectText)
            object.AppendLine(line);
        written = object.WriteToFile(outputPath);
    } else {
        written = ReplaceFileContents(outputPath, ImageBytes(assembly, environment));
    }
    if (!written)
        return fail(outputPath, result.relocatable ? "Cannot write object file" : "Cannot write binary file");
    // Set only once the file is written, so a path in the result means that this run produced the
    // file.
    result.outputPath = outputPath;

    // Only an absolute program has its page looked up, and this must come before MemoryUseOf,
    // which takes the value.
    if (!result.relocatable) {
        int32_t value = 0, extra = 0;
        uint32_t kind = 0;
        std::string sourceName;
        if (directory.FindSymbol("XDATAPAGE", value, kind, sourceName, extra, false))
            result.xdataPage = uint32_t(value);
    }
    result.memoryUse = MemoryUseOf(assembly, result.xdataPage);
    if (browse) {
        std::error_code ec;
        // A browse file that already exists is kept as it is. Failing to write a new one is only a
        // warning and does not change the error count.
        if (!std::filesystem::exists(PathToFileSystem(result.browsePath), ec) &&
            !SaveBrowseInfo(result.browsePath, browse->state, directory, browse->services))
            result.messages.push_back("!W " + result.browsePath + "(1) Cannot write browse information");
        // Runs whether or not a browse file was written.
        CheckWyxSignatures(directory, browse->services);
    }
    result.succeeded = result.errors == 0;
    result.startTarget = result.succeeded && request.start;
    // Comes last because the layout is put together from the fields filled above; a relocatable
    // module has no fixed addresses and gets none.
    if (result.succeeded && !result.relocatable)
        result.layout = LayoutOf(assembly, directory, result);
    return result;
}

} // namespace qor
