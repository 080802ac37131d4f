// portscribe-export: writes one export of a Portscribe configuration exactly as the preview's
// "Save as File" does, for firmware builds and tests: the configuration is read and validated
// as before an export in the program, its descriptor set built and the export's file written.
#include "portscribe/ConfigValidation.h"
#include "portscribe/DescriptorSetBuilder.h"
#include "portscribe/ExportText.h"
#include "portscribe/UcfFile.h"

#include "cli/StandardOutput.h"
#include "common/SequentialFiles.h"
#include "common/VersionInfo.h"
#include "platform/ConsolePrompt.h"

#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Runs a fixed chain in which each step needs the one before: the arguments name a configuration,
// a kind and an output path, the file gives a record, the checked record a descriptor set, and the
// set the export's content. The output path is touched only by the last step, so an earlier
// failure leaves a file already there as it was. Run turns each failure into text on standard
// error and an exit status, which main hands on.
constexpr const char* Usage =
    "usage: portscribe-export --kind asm|blk|c|bin|inc|obj CONFIG.ucf -o FILE\n"
    "Writes one export of the configuration: asm the annotated assembler source, blk the block\n"
    "as dw lines, c the C array, bin the raw block, inc the header equates, obj the object\n"
    "file. Exit status 0: written; 1: the export failed (nothing is written); 2: bad usage, or\n"
    "a configuration that cannot be read or does not pass the checks made before an export\n"
    "(each problem printed as \"Error <control id>: <text>\").\n";

using qor::portscribe::ExportKind;

// ParseArguments compares these words exactly, so "ASM" is refused. A new kind needs a row here
// and its word in Usage.
constexpr std::pair<const char*, ExportKind> Kinds[] = {
    {"asm", ExportKind::Assembler}, {"blk", ExportKind::Block},   {"c", ExportKind::CArray},
    {"bin", ExportKind::Binary},    {"inc", ExportKind::Equates}, {"obj", ExportKind::Object},
};

struct Arguments {
    ExportKind kind = ExportKind::Assembler;
    std::string config;
    std::string output;
};

// Options and the configuration may come in any order, and a repeated --kind or -o replaces the
// earlier value. After a false return `parsed` may be partly filled.
bool ParseArguments(const std::vector<std::string>& arguments, Arguments& parsed) {
    bool haveKind = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // An option without a following argument fails this test, then the bare-word test because
        // of its dash, and so ends in the final refusal.
        if ((argument == "--kind" || argument == "-o") && i + 1 < arguments.size()) {
            const std::string& value = arguments[++i];
            if (argument == "-o") {
                parsed.output = value;
                continue;
            }
            // Cleared so that a second --kind is judged by its own value: "--kind bin --kind foo"
            // is refused instead of keeping bin.
            haveKind = false;
            for (const auto& [name, kind] : Kinds) {
                if (value == name) {
                    parsed.kind = kind;
                    haveKind = true;
                }
            }
            if (!haveKind)
                return false;
        } else if (!argument.starts_with("-") && parsed.config.empty()) {
            parsed.config = argument;
        } else {
            return false;
        }
    }
    // The kind has a default value, so only haveKind tells that the option was given.
    return haveKind && !parsed.config.empty() && !parsed.output.empty();
}

int Run(int argc, char** argv) {
    using namespace qor::portscribe;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 1 && (arguments[0] == "-h" || arguments[0] == "--help")) {
        std::cout << Usage;
        return 0;
    }
    Arguments parsed;
    if (!ParseArguments(arguments, parsed)) {
        std::cerr << Usage;
        return 2;
    }
    const UcfFileRead read = ReadConfigFile(parsed.config);
    if (read.status != UcfFileStatus::Loaded) {
        std::cerr << "portscribe-export: " << parsed.config << ": "
                  << (read.status == UcfFileStatus::ImportError ? "Import-Error: " + read.importError
                                                                : std::string("cannot be read as a configuration"))
                  << "\n";
        return 2;
    }
    const ConfigRecord& record = read.content.record;
    MessageList messages;
    // Messages are printed only when the check fails; any that come with a passing configuration
    // are dropped.
    if (!ValidateConfig(record, BandwidthStatusOf(record), messages)) {
        for (const Message& message : messages.Entries())
            std::cerr << "Error " << message.control << ": " << message.text << "\n";
        return 2;
    }
    qor::ConsolePrompt prompt(std::cerr);
    const std::unique_ptr<DescriptorSet> set = BuildDescriptorSet(record, prompt);
    if (set == nullptr) {
        std::cerr << "portscribe-export: no descriptor set could be built\n";
        return 1;
    }
    // The base name comes from the configuration's path and the symbol from the record; the -o
    // path has no influence on the content.
    const ExportOutput output = BuildExportText(*set, parsed.kind, ExportBaseName(parsed.config),
                                                ExportSymbolName(record.SymbolName), qor::GetProgramVersionText());
    // After a failed conversion the text goes to standard error and Run ends before the output
    // file is replaced.
    if (output.conversionFailed) {
        std::cerr << "portscribe-export: the descriptor table does not convert:\n" << output.text << "\n";
        return 1;
    }
    if (!qor::ReplaceFileContents(parsed.output, output.FileContent())) {
        std::cerr << "portscribe-export: " << parsed.output << ": Unable to create File!\n";
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return qor::cli::ExitStatusAfterOutput("portscribe-export", Run(argc, argv));
}
