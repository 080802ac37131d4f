// qoroptim: the C optimiser on one compiler output file, for tests and for developers who want
// to see what the optimiser makes of a file. It loads the file as the build does and writes the
// optimiser's diagnostics to standard error as build-log lines.
#include "build/BuildLog.h"
#include "common/LineListFiles.h"
#include "optimiser/COptim.h"
#include "optimiser/ModelDump.h"
#include "optimiser/OptimBuildLogReports.h"
#include "platform/MonotonicClock.h"

#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

constexpr const char* Usage =
    "usage: qoroptim [--dump-model] IN.s\n"
    "  IN.s          compiler output of one C file, loaded as the build loads it; diagnostics\n"
    "                go to standard error as build-log lines (\"!W file(line): text\"), the\n"
    "                file named relative to the current folder with its C extension.\n"
    "  --dump-model  print the loaded model: functions with their locals and line records,\n"
    "                jump-table entries, defined and referenced names.\n"
    "Exit status: 0 loaded, 1 an error was reported or the output failed, 2 bad usage or an\n"
    "unreadable input file.\n";

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << Usage;
        return std::cout ? 0 : 1;
    }
    bool dumpModel = false;
    std::string input;
    for (std::string_view arg : args) {
        if (arg == "--dump-model") {
            dumpModel = true;
        } else if (!arg.starts_with('-') && input.empty()) {
            input = arg;
        } else {
            std::cerr << Usage;
            return 2;
        }
    }
    if (input.empty()) {
        std::cerr << Usage;
        return 2;
    }
    std::vector<std::string> lines;
    if (!qor::ReadTextFileLines(input, lines)) {
        std::cerr << "qoroptim: cannot read " << input << "\n";
        return 2;
    }
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    if (error) {
        std::cerr << "qoroptim: " << error.message() << "\n";
        return 2;
    }

    qor::MonotonicClock clock;
    qor::BuildLog log(nullptr, qor::BuildListControlId, clock);
    bool failed = false;
    qor::OptimBuildLogReports reports(log, failed);
    qor::COptim optim(false, reports, nullptr, folder.string() + "/");
    optim.LoadAndAnalyse(input, std::filesystem::path(input).stem().string(), lines);

    for (const std::string& line : log.Lines())
        std::cerr << line << "\n";
    if (dumpModel)
        std::cout << qor::DumpModel(optim);
    std::cout.flush();
    if (!std::cout)
        return 1;
    return failed ? 1 : 0;
}
