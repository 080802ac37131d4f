// The main sequence of a link over one LinkContext.
#include "linker/Driver.h"

#include "linker/Allocation.h"
#include "linker/Binding.h"
#include "linker/CommandLine.h"
#include "linker/DebugFile.h"
#include "linker/DependencyFile.h"
#include "linker/DfuFile.h"
#include "linker/FlatImage.h"
#include "linker/ImageWriters.h"
#include "linker/LibraryReader.h"
#include "linker/LinkLog.h"
#include "linker/MapFile.h"
#include "linker/ObjectReader.h"
#include "linker/OutputFiles.h"
#include "linker/PatchLists.h"
#include "linker/SealedImage.h"
#include "linker/Segments.h"
#include "linker/SystemTables.h"

#include "common/BuildVersion.h"
#include "common/ReplacingFile.h"

#include <filesystem>
#include <system_error>

namespace qor::kyvbind {

namespace {

constexpr int ExitFailed = 1;

std::string ProgramPath(const std::string& argument0) {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? argument0 : self.string();
}

void LogCommandLine(LinkContext& ctx, const std::vector<std::string>& arguments) {
    const std::vector<std::string> shown = ArgumentsForLog(arguments);
    std::string line;
    for (size_t i = 0; i < shown.size(); ++i) {
        if (i > 0)
            line += ' ';
        line += shown[i];
    }
    LinkLog(ctx, "%s\n", line.c_str());
    LinkLog(ctx, "Executable: %s V%s\n", ProgramPath(arguments.empty() ? std::string() : arguments[0]).c_str(),
            QORLAN_VERSION_TEXT);
    for (size_t i = 0; i < shown.size(); ++i)
        LinkLog(ctx, "argv[%i]: %s\n", static_cast<int>(i), shown[i].c_str());
}

void LoadStartObject(LinkContext& ctx) {
    if (ctx.options.startObject == nullptr)
        return;
    const ReadResult read = ReadObjectFile(ctx, true, ctx.options.startObject);
    if (!read.opened) {
        if (!read.loadedBefore)
            LinkError(ctx, "Can't open %s\n", ctx.options.startObject);
        return;
    }
    for (Module* m = read.modules; m != nullptr; m = m->nextInFile)
        m->linkClass = LinkClass::StartObject;
    ctx.startModule = read.modules;
    InsertModules(ctx, read.modules);
}

// Returns the first module of every file, the roots of a qorhex link.
std::vector<Module*> LoadFiles(LinkContext& ctx, const std::vector<std::string>& files) {
    std::vector<Module*> firstModules;
    for (const std::string& name : files) {
        const ReadResult read = ReadObjectFile(ctx, false, name);
        if (!read.opened && !read.loadedBefore)
            LinkError(ctx, "Unable to open %s\n", name.c_str());
        if (read.modules != nullptr) {
            RegisterSystemTableEntries(ctx, read.modules);
            firstModules.push_back(read.modules);
        }
        InsertModules(ctx, read.modules);
    }
    if (ctx.systemTables != nullptr) {
        LinkProgress(ctx, "Preparing System Tables\n");
        BuildSystemTable(ctx);
    }
    return firstModules;
}

// With the qorhex format every named file is placed as it is, even when nothing refers to it.
// Its references are followed like any other module's, so that what it needs is linked and
// an external nobody defines is reported instead of becoming 0.
void BindNamedFiles(LinkContext& ctx, const std::vector<Module*>& firstModules) {
    if (ctx.options.formats != FormatQorHex)
        return;
    for (Module* m : firstModules)
        ResolveModule(ctx, m);
}

// A link that takes no module of its files would give an image of fill words. Said only when
// no earlier error (a missing file) already tells why.
bool BindsAnyModule(LinkContext& ctx) {
    for (const Module* m = ctx.modules; m != nullptr; m = m->next)
        if (m->file != nullptr && m->bound != BoundState::NotBound)
            return true;
    if (!ctx.failed)
        LinkError(ctx, "Error: No module linked: nothing refers to a module of the files named\n");
    return false;
}

void BuildImage(LinkContext& ctx) {
    if (ctx.options.formats == FormatQorHex) {
        WriteSegmentHex(ctx);
        return;
    }
    BuildFlatImage(ctx);
    WriteImageFiles(ctx);
    // An image that overflowed -E gives no DFU file either: it would not fit the target.
    if (ctx.options.dfu.fragmentSize != 0 && ctx.image.built && !ctx.image.overflow)
        WriteDfuImage(ctx, ImageFileName(ctx, "dfu"), ctx.image.words, ctx.image.start);
    WriteSealedImage(ctx);
}

void ReportUndefined(LinkContext& ctx) {
    LinkError(ctx, "The following %u symbols are undefined:\n", CountUndefined(ctx));
    for (const Symbol* s = ctx.undefined; s != nullptr; s = s->nextUndefined)
        if (s->module == nullptr)
            LinkError(ctx, "%s\n", s->name);
}

// A file named by its option, or the output name with the extension replaced.
std::string OutputFileName(const LinkContext& ctx, const char* named, const char* extension) {
    return named != nullptr ? std::string(named) : ImageFileName(ctx, extension);
}

// Written also when symbols were undefined: they show what the link found. Each reports its
// own failure.
void WriteListings(LinkContext& ctx) {
    const LinkOptions& o = ctx.options;
    if (o.writeMap) {
        const std::string path = OutputFileName(ctx, o.mapFile, "mp");
        LinkProgress(ctx, "Writing MapFile %s...\n", path.c_str());
        WriteMapFile(ctx, path);
        if (ctx.systemTables != nullptr) {
            const std::string listing = ImageFileName(ctx, "systab");
            LinkProgress(ctx, "Writing System Tables %s...\n", listing.c_str());
            WriteSystemTablesListing(ctx, listing);
        }
    }
    if (o.writeDebug) {
        const std::string path = OutputFileName(ctx, o.debugFile, "dbg");
        LinkProgress(ctx, "Writing DbgFile %s...\n", path.c_str());
        WriteDebugFile(ctx, path);
    }
    if (o.writeDependencies) {
        const std::string path = OutputFileName(ctx, o.dependencyFile, "dep");
        LinkProgress(ctx, "Writing DepFile %s...\n", path.c_str());
        WriteDependencyFile(ctx, path);
    }
}

} // namespace

int RunLink(LinkContext& ctx, const std::vector<std::string>& arguments) {
    std::vector<std::string> files;
    const std::vector<std::string> options(arguments.empty() ? arguments.begin() : arguments.begin() + 1,
                                           arguments.end());
    const int parsed = ParseCommandLine(ctx, options, files);
    if (parsed == ParseUsage)
        return 0;
    if (parsed != ParseOk || !CheckSealedKey(ctx))
        return ExitFailed;
    // Asked for before the link starts: a failed image step clears the formats.
    const std::vector<std::string> imagesAsked = ImageFileNamesAsked(ctx);

    if (!ctx.options.consoleProgress && ctx.log == nullptr) {
        OpenLogFile(ctx, LogFileName(ctx.options.outputName != nullptr ? ctx.options.outputName : "a"));
        LogCommandLine(ctx, arguments);
    }
    CreateDefaultSegments(ctx);
    LoadStartObject(ctx);
    const std::vector<Module*> firstModules = LoadFiles(ctx, files);
    LoadLibraries(ctx);
    PrepareStaticDataSymbols(ctx);

    LinkProgress(ctx, "Files loaded, resolving dependencies...\n");
    BindModules(ctx);
    BindNamedFiles(ctx, firstModules);
    if (ctx.options.patchesAfter.first != nullptr) {
        LinkProgress(ctx, "Resolving Patch dependencies...\n");
        BindPatchReferences(ctx, ctx.options.patchesAfter);
    }
    CreateStaticDataSymbols(ctx);
    if (CountUndefined(ctx) > 0) {
        ReportUndefined(ctx);
    } else if (BindsAnyModule(ctx)) {
        AllocateSegments(ctx);
        BuildImage(ctx);
    }
    WriteListings(ctx);
    FinishImageFiles(ctx, imagesAsked);

    LinkProgress(ctx, "Used %u Allocations in %u Bytes\n", ctx.pool.Allocations(), ctx.pool.HeapBytes());
    LinkProgress(ctx, "Done!\n");
    std::fflush(ctx.console);
    if (ctx.log != nullptr)
        std::fflush(ctx.log);
    return ctx.failed ? ExitFailed : 0;
}

int LinkerMain(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.emplace_back(argv[i] != nullptr ? argv[i] : "");
    LinkContext ctx;
    // Everything the linker writes is made again by the next link.
    const RebuildableOutputs outputs;
    return RunLink(ctx, arguments);
}

} // namespace qor::kyvbind
