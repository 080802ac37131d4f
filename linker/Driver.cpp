// The main sequence of a link over one LinkContext.
#include "linker/Driver.h"

#include "linker/Allocation.h"
#include "linker/Binding.h"
#include "linker/CommandLine.h"
#include "linker/LibraryReader.h"
#include "linker/LinkLog.h"
#include "linker/ObjectReader.h"
#include "linker/Segments.h"

#include "common/BuildVersion.h"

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
    LogPrintf(ctx, "%s\n", line.c_str());
    LogPrintf(ctx, "Executable: %s V%s\n", ProgramPath(arguments.empty() ? std::string() : arguments[0]).c_str(),
              QORLAN_VERSION_TEXT);
    for (size_t i = 0; i < shown.size(); ++i)
        LogPrintf(ctx, "argv[%i]: %s\n", static_cast<int>(i), shown[i].c_str());
}

void LoadStartObject(LinkContext& ctx) {
    if (ctx.options.startObject == nullptr)
        return;
    const ReadResult read = ReadObjectFile(ctx, true, ctx.options.startObject);
    if (!read.opened) {
        LogPrintf(ctx, "!Can't open %s\n", ctx.options.startObject);
        return;
    }
    for (Module* m = read.modules; m != nullptr; m = m->nextInFile)
        m->linkClass = LinkClass::StartObject;
    ctx.startModule = read.modules;
    InsertModules(ctx, read.modules);
}

void LoadFiles(LinkContext& ctx, const std::vector<std::string>& files) {
    for (const std::string& name : files) {
        const ReadResult read = ReadObjectFile(ctx, false, name);
        if (!read.opened && !read.loadedBefore)
            ctx.failed = true;
        // With the qorhex format every named file is placed as it is, even when nothing
        // refers to it; its own references are then not followed.
        if (read.modules != nullptr && ctx.options.formats == FormatQorHex)
            read.modules->bound = BoundState::Bound;
        InsertModules(ctx, read.modules);
    }
}

void ReportUndefined(LinkContext& ctx) {
    LogPrintf(ctx, "!The following %u symbols are undefined:\n", CountUndefined(ctx));
    for (const Symbol* s = ctx.undefined; s != nullptr; s = s->nextUndefined)
        if (s->module == nullptr)
            LogPrintf(ctx, "!%s\n", s->name);
}

} // namespace

int RunLink(LinkContext& ctx, const std::vector<std::string>& arguments) {
    std::vector<std::string> files;
    const std::vector<std::string> options(arguments.empty() ? arguments.begin() : arguments.begin() + 1,
                                           arguments.end());
    const int parsed = ParseCommandLine(ctx, options, files);
    if (parsed == ParseUsage)
        return 0;
    if (parsed != ParseOk)
        return ExitFailed;

    if (!ctx.options.consoleProgress && ctx.log == nullptr) {
        OpenLogFile(ctx, LogFileName(ctx.options.outputName != nullptr ? ctx.options.outputName : "a"));
        LogCommandLine(ctx, arguments);
    }
    CreateDefaultSegments(ctx);
    LoadStartObject(ctx);
    LoadFiles(ctx, files);
    LoadLibraries(ctx);

    LogPrintf(ctx, "#Files loaded, resolving dependencies...\n");
    BindModules(ctx);
    if (CountUndefined(ctx) > 0)
        ReportUndefined(ctx);
    else
        AllocateSegments(ctx);

    LogPrintf(ctx, "#Used %u Allocations in %u Bytes\n", ctx.pool.Allocations(), ctx.pool.HeapBytes());
    LogPrintf(ctx, "#Done!\n");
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
    return RunLink(ctx, arguments);
}

} // namespace qor::kyvbind
