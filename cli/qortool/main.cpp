// qortool: a small headless driver over the common engines, for scripts and for trying the
// engines by hand. Each sub-command lives in a Cmd*.cpp file of this folder.
#include "Commands.h"
#include "cli/StandardOutput.h"
#include "common/BuildVersion.h"

#include <cstdio>
#include <cstring>

namespace {

using qor::tool::Args;

// run receives the words after the sub-command's name, and what it returns becomes the result of
// Run.
struct Command {
    const char* name;
    int (*run)(const Args&);
    const char* help;
};

// One table serves both dispatch and usage text, so an entry added here is found by Run and listed
// by PrintUsage. The demo is no entry: both functions handle it separately.
const Command kCommands[] = {
    {"value", qor::tool::CmdValue, "value TEXT...              read number literals (0x1F, 1FH, 101B, 0.5, 'AB')"},
    {"match", qor::tool::CmdMatch, "match [-i] PATTERN FILE...  lines matching a regular expression"},
    {"expr", qor::tool::CmdExpr, "expr FORMULA [NAME=VALUE...]  evaluate a formula (tree and flat form)"},
    {"zfed", qor::tool::CmdZfed, "zfed pack|unpack IN OUT     compressed-block container"},
    {"aes", qor::tool::CmdAesBlock, "aes encrypt|decrypt KEYFILE BLOCK   one AES-128 block (key read from a file)"},
};

void PrintUsage() {
    std::printf("qortool %s - the Qorlan common engines from the command line\n\nusage:\n", QORLAN_VERSION_TEXT);
    for (const Command& c : kCommands)
        std::printf("  qortool %s\n", c.help);
    std::printf("  qortool demo                 run a few examples of each\n");
}

// Calls the command functions directly, each argument list split as a shell would split the line
// printed above it. Their results are ignored, so the demo returns 0 whatever they report.
int Demo() {
    std::printf("$ qortool value 0x1f 1BH 0B1H 101b 0.5 -12 FFH\n");
    qor::tool::CmdValue({"0x1f", "1BH", "0B1H", "101b", "0.5", "-12", "FFH"});
    std::printf("\n$ qortool expr 'sin(x)^2+cos(x)^2' x=0.3\n");
    qor::tool::CmdExpr({"sin(x)^2+cos(x)^2", "x=0.3"});
    std::printf("\n$ qortool expr '2^3^2'\n");
    qor::tool::CmdExpr({"2^3^2"});
    return 0;
}

int Run(int argc, char** argv) {
    // The argc test comes first because argv[1] may only be compared when it exists. Usage that
    // was asked for returns 0, a missing command 2.
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        PrintUsage();
        return argc < 2 ? 2 : 0;
    }
    // argc is at least 2 here, so the range is valid and may be empty.
    Args args(argv + 2, argv + argc);
    if (std::strcmp(argv[1], "demo") == 0)
        return Demo();
    for (const Command& c : kCommands)
        if (std::strcmp(argv[1], c.name) == 0)
            return c.run(args);
    std::fprintf(stderr, "qortool: unknown command %s\n", argv[1]);
    PrintUsage();
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    return qor::cli::ExitStatusAfterOutput("qortool", Run(argc, argv));
}
