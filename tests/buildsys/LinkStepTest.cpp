// The link step: the Kyvbind command for a matrix of configurations (golden argv), the words
// only Kyvbind's caller computes (QSPI SRAM word, fuse word, QSPI NOR words), the judging of
// Kyvbind's output and exit, the key that reaches Kyvbind only through a private response file,
// project texts that stay single arguments, and the removal of earlier trace-build binaries.
#include "buildsys/LinkStep.h"
#include "asm/HeadlessBuildEnvironment.h"
#include "buildsys/BuildHost.h"
#include "buildsys/QspiSramConfig.h"
#include "common/Paths.h"
#include "platform/Process.h"
#include "support/BuildProjectFixture.h"
#include "support/FixtureQspiCatalog.h"
#include "support/RecordingDocuments.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/ParsedProfile.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace qor {
namespace {

using test::Profile;

using test::BuildProjectFixture;
using test::FixtureQspiCatalog;
using test::RecordingDocuments;

std::string Joined(const std::vector<std::string>& argv) {
    std::string text;
    for (const std::string& argument : argv)
        text += (text.empty() ? "" : " ") + argument;
    return text;
}

// A project "radio" in `folder` with two sources, an excluded one, an object and the system
// library, linked by a recording runner unless a test gives its own.
struct LinkRig {
    // Members are initialised in the order of their declaration, and folder comes after project,
    // so project is built from the parameter; the body uses the parameter as well. The runner
    // captures this, so a rig must stay where it was made and may not be copied or moved.
    explicit LinkRig(const std::string& folder = "/work/radio/") : project(folder, "radio"), folder(folder) {
        project.Settings([&](ProjectConfiguration& c) {
            c.HexFile = folder + "build/radio.hex";
            // With the list emptied, -L options show up only where a case sets library folders.
            c.LibraryFolders.clear();
        });
        // The excluded old.s must not show up as old.o in a command, whereas table.o is an object
        // already and goes in as it is.
        project.File(folder + "main.s").File(folder + "filter.c").File(folder + "old.s", true);
        project.File(folder + "extra/table.o");
        target.profile = Profile("QORB620");
        target.programFolder = "/opt/qorlan/bin/";
        // Records the command and reports a run that ended by itself, without starting anything.
        runner = [this](const ToolCommand& command, std::vector<std::string>&) {
            commands.push_back(command);
            ToolRunResult result;
            result.ran = result.exited = true;
            return result;
        };
    }

    // The tool runner holds this, so the rig must outlive the host that gets the services. It
    // looks up runner on each call, so a test may replace runner up to the moment of the link.
    BuildHostServices Services() {
        BuildHostServices services{prompt, clock, documents, environment};
        // Shows up as 0310 in the Versions text below.
        services.ideVersionBcd = 0x310;
        services.toolRunner = [this](const ToolCommand& command, std::vector<std::string>& output, PromptIf&) {
            return runner(command, output);
        };
        return services;
    }

    ScriptedPrompt prompt;
    ManualClock clock;
    RecordingDocuments documents;
    HeadlessBuildEnvironment environment;
    BuildProjectFixture project;
    std::string folder;
    LinkStepTarget target;
    // The cases give four values: XDATA, the stack top, IDATA and CODEHIGH, in that order. A value
    // of -1 leaves the choice to the link step, and a stack top of 0 gives a stack by size.
    LinkPlacement placement;
    std::vector<std::string> linkFirst, libraries{"libsys.a"};
    bool trace = false;
    std::function<ToolRunResult(const ToolCommand&, std::vector<std::string>&)> runner;
    std::vector<ToolCommand> commands;
};

struct BuiltCommand {
    LinkerCommand command;
    std::vector<std::string> output;
    std::vector<std::string> log;
};

// Makes the command and links nothing. The log is copied out because the host ends with this
// function. Output and log are kept apart so that a test can tell where a message went.
BuiltCommand Build(LinkRig& rig) {
    BuildHost host(rig.Services(), rig.project.Model());
    host.flags.traceActive = rig.trace;
    host.linkFirst = rig.linkFirst;
    host.linkLibraries = rig.libraries;
    BuiltCommand built;
    built.command = BuildLinkerCommand(host, rig.target, rig.placement, built.output);
    built.log = host.Log().Lines();
    return built;
}

// The parts many commands share.
const std::string C231Header = "-w0:4B45,Low($size),High($size),Min($size-400,8000),10000-.12000000/.38400,0000,0000,"
                               "0000,0000,0070,0000,0000,0000,0000,0007,4000,3B66,1204,0014,0014,0000";
// Of the thirteen values the third to sixth take the QSPI NOR parameters and the last two the QSPI
// SRAM word and its initialisation routine. They are 0 here because neither memory is in use.
const std::string CxxxConfigData =
    "-w@__crtKyv_ConfigDataV462:0000,0000,0000,0000,0000,0000,0000,1120,0000,0000,0000,0,0";
// 3FF is the word just below the code start 400. The case that moves the code to 10400 has 103FF
// instead and therefore writes out its own text.
const std::string Versions = "-w@__crtKyv_QorlanVersion:0310 -w3FF:@__crtKyv_AppVersion";
// Fits the cases that leave XDATA and IDATA to the link step. A case that places them changes
// -bdata and -biram and has to spell out the whole group.
const std::string C231Placements = "-bconst:@text -bcnstu:@text -bsystab:@text -bidata~2:@text -bdata*2:@text "
                                   "-biram:23 -biramh:0100 -bfixd:0 -bfixi:0 -bcst:0 -bbss*2:@data";
// The memory size and the data24 addresses belong to the QORC231 with 32k INTRAM. The QORC220
// cases differ in them and spell out their own.
const std::string C231Definitions =
    "-bcnsth:@txth -bfram:0[08E80000] -d__dp0h:0 -dXDATAPAGE:0 -dXDATASTART:00000 -dXDATABASE:00000 "
    "-dCODEPAGE:$current_segment -dBASEPAGE:0000 -d__intram_size:C000 -d_nil:0 -d__xsph:0 -d__xspl:@__stack_end "
    "-dFASTDATAPAGE:08E8 -d__fastdata_start:08E80000 -d__heap_start:@__stack_end -d__data24_start:8000 "
    "-d__data24_page:08E0 -d__data24_base:08E08000";
const std::string B620Placements = "-bconst:@text -bcnstu:@text -bsystab:@text -bidata:@text -bdata:@text -biram:18 "
                                   "-bfixd:0 -bfixi:0 -bcst:0 -bbss:@data";
// The B7xx cases share the placements above but not these definitions, since their __intram_size
// is 8000 instead of 4000.
const std::string B620Definitions =
    "-bcnsth:@txth -d__dp0h:0 -dXDATAPAGE:0 -dXDATASTART:00000 -dXDATABASE:00000 -dCODEPAGE:$current_segment "
    "-dBASEPAGE:0000 -d__intram_size:4000 -d_nil:0 -d__xsph:0 -d__xspl:@__stack_end -d__heap_start:@__stack_end";
const std::string TestKey = "0x0011-2233-4455-6677-8899-AABB-CCDD-EEFF";
// The paths are seen from the build folder, in which the link runs, so the object in the project's
// extra folder needs the step up. A case with link-first objects has an order of its own.
const std::string Objects = "main.o filter.o ../extra/table.o";

// One configuration: setUp changes a fresh rig, and argv is the complete expected command with one
// blank between arguments. The real links further down use the same cases, so setUp takes its
// paths from rig.folder. The /work/radio/ paths in argv hold only for the default folder.
struct GoldenCase {
    const char* name;
    std::function<void(LinkRig&)> setUp;
    std::string argv;
};

// The first case leaves the rig as it is. The others are easiest to read as differences from it,
// or from the first Cxxx case for the QORC parts.
std::vector<GoldenCase> GoldenCases() {
    return {
        {"B620 base", [](LinkRig&) {},
         "/opt/qorlan/bin/kyvbind -tB620 -P64 -fflathex,bin -g -m -FFFFF -W4:400,400 -R -w0:4B45,# " + Versions +
             " -lsys -ulibcrtkyv.a -oradio.hex -btext:400 " + B620Placements + " -bstack:@data.400 -btxth:@data " +
             B620Definitions + " -d___trace_fifo:ffff " + Objects},
        {"Cxxx, XDATA after CODE, stack top, libraries, link-first",
         [](LinkRig& rig) {
             rig.target.profile = Profile("QORC231 INTRAM(32k)");
             // Only the stack top is given, so -bstack:1234 takes the place of the stack by size,
             // -bstack:@data.400.
             rig.placement = {-1, 0x1234, -1, -1};
             // Names of the form lib*.a become -l options, while mylib.a goes to the end of the
             // command as a file with its full path.
             rig.libraries = {"libsys.a", "mylib.a", "libdsp.a"};
             // Link-first objects lead in exactly this order. filter.o also belongs to a project
             // source but is not passed twice; start.o belongs to no project file and is passed
             // all the same.
             rig.linkFirst = {rig.folder + "build/filter.o", rig.folder + "build/start.o"};
         },
         "/opt/qorlan/bin/kyvbind -tC231 -P64 -fflathex,bin -g -m -FFFFF -R " + C231Header + " " + CxxxConfigData +
             " " + Versions + " -lsys -ldsp -ulibcrtkyv.a -oradio.hex -btext:400 " + C231Placements +
             " -bstack:1234 -btxth:@data " + C231Definitions +
             " -d___trace_fifo:ffff filter.o start.o main.o ../extra/table.o /work/radio/mylib.a"},
        {"Cxxx CACHE, code above 64K, XDATA in fast RAM, CODEHIGH, IDATA",
         [](LinkRig& rig) {
             rig.target.profile = Profile("QORC220 CACHE(40k)");
             // A code start above 64K moves the words that otherwise stand at 0 and 3FF to 10000
             // and 103FF, adds -I10000 and sets BASEPAGE to 0001.
             rig.project.Settings([](ProjectConfiguration& c) { c.Code = 0x10400; });
             // XDATA at 08E80100 is split into offset 100 and page base 8E80000 for -bdata, with
             // 8E8 as the page number in the definitions. The stack value 0 leaves
             // -bstack:@data.400, 40 goes to -biram and 2000 to -btxth.
             rig.placement = {0x08E80100, 0, 0x40, 0x2000};
         },
         "/opt/qorlan/bin/kyvbind -tC220 -P64 -fflathex,bin -g -m -FFFFF -R -I10000 "
         "-w10000:4B45,Low($size),High($size),Min($size-400,A000),10000-.12000000/"
         ".38400,0002,0000,0000,0000,0070,0000,0000,0000,0000,0007,8000,3B66,1204,0014,0014,0000 "
         "-w@__crtKyv_ConfigDataV462:0000,0005,0000,0000,0000,0000,0000,1120,0000,0000,0000,0,0 "
         "-w@__crtKyv_QorlanVersion:0310 -w103FF:@__crtKyv_AppVersion -lsys -ulibcrtkyv.a -oradio.hex -btext*8:10400 "
         "-bconst:@text -bcnstu:@text -bsystab:@text -bidata~2:@text -bdata*2:100[8E80000] -biram:40 -biramh:0100 "
         "-bfixd:10000 -bfixi:10000 -bcst:0 -bbss*2:@data -bstack:@data.400 -bfram:@data -btxth*8:2000 -bcnsth:@txth "
         "-d__dp0h:8E8 -dXDATAPAGE:8E8 -dXDATASTART:08E80100 -dXDATABASE:8E80000 -dCODEPAGE:$current_segment "
         "-dBASEPAGE:0001 -d__intram_size:3000 -d_nil:0 -d__xsph:8E8 -d__xspl:@__stack_end -dFASTDATAPAGE:08E8 "
         "-d__fastdata_start:@__stack_end -d__heap_start:@__fram_end -d__data24_start:2000 -d__data24_page:08E0 "
         "-d__data24_base:08E02000 -d___trace_fifo:ffff " +
             Objects},
        {"B730 fuses",
         [](LinkRig& rig) {
             rig.target.profile = Profile("QORB730 FLASH");
             // Compared with the base case, -w0 gains two words behind the # and -w7:00FC is
             // added. The second of the two words is the one that differs between this case and
             // the next.
             rig.project.Settings([](ProjectConfiguration& c) { c.Fuses = {1, 1, 1, 1, 2, 5}; });
         },
         "/opt/qorlan/bin/kyvbind -tB730 -P64 -fflathex,bin -g -m -FFFFF -W4:400,400 -R -w0:4B45,#,B7F0,8057 "
         "-w7:00FC " +
             Versions + " -lsys -ulibcrtkyv.a -oradio.hex -btext:400 " + B620Placements +
             " -bstack:@data.400 -btxth:@data -bcnsth:@txth -d__dp0h:0 -dXDATAPAGE:0 -dXDATASTART:00000 "
             "-dXDATABASE:00000 -dCODEPAGE:$current_segment -dBASEPAGE:0000 -d__intram_size:8000 -d_nil:0 -d__xsph:0 "
             "-d__xspl:@__stack_end -d__heap_start:@__stack_end -d___trace_fifo:ffff " +
             Objects},
        {"B720 fuses",
         [](LinkRig& rig) {
             rig.target.profile = Profile("QORB720 FLASH");
             // With these values on the B720 the last word of -w0 is 01EE instead of 8057. Apart
             // from the processor name, the rest equals the B730 command.
             rig.project.Settings([](ProjectConfiguration& c) { c.Fuses = {0, 1, 1, 0, 7, 3}; });
         },
         "/opt/qorlan/bin/kyvbind -tB720 -P64 -fflathex,bin -g -m -FFFFF -W4:400,400 -R -w0:4B45,#,B7F0,01EE "
         "-w7:00FC " +
             Versions + " -lsys -ulibcrtkyv.a -oradio.hex -btext:400 " + B620Placements +
             " -bstack:@data.400 -btxth:@data -bcnsth:@txth -d__dp0h:0 -dXDATAPAGE:0 -dXDATASTART:00000 "
             "-dXDATABASE:00000 -dCODEPAGE:$current_segment -dBASEPAGE:0000 -d__intram_size:8000 -d_nil:0 -d__xsph:0 "
             "-d__xspl:@__stack_end -d__heap_start:@__stack_end -d___trace_fifo:ffff " +
             Objects},
        {"AES, boot source 0",
         [](LinkRig& rig) {
             rig.target.profile = Profile("QORC231 INTRAM(32k)");
             rig.project.Settings([](ProjectConfiguration& c) {
                 c.AesKeyText = TestKey;
                 // The load address reaches -A without its top digit, 123456 as 23456. The key
                 // also brings -a, -fsealed and -y5, and puts a # before the text and txth
                 // segments.
                 c.DfuLoadAddress = 0x123456;
             });
         },
         "/opt/qorlan/bin/kyvbind -tC231 -P64 -fflathex,bin -A" + TestKey +
             ",23456 "
             "-a0400,8000 -fsealed -y5:0004 -g -m -FFFFF -R " +
             C231Header + " " + CxxxConfigData + " " + Versions + " -lsys -ulibcrtkyv.a -oradio.hex -b#text:400 " +
             C231Placements + " -bstack:@data.400 -b#txth:@data " + C231Definitions + " -d___trace_fifo:ffff " +
             Objects},
        {"AES, boot source 1",
         [](LinkRig& rig) {
             rig.target.profile = Profile("QORC231 INTRAM(32k,Nand)");
             // No load address is set, and with this boot source the key is followed by 0,0400.
             // The -a option stays as it is for boot source 0.
             rig.project.Settings([](ProjectConfiguration& c) { c.AesKeyText = TestKey; });
         },
         "/opt/qorlan/bin/kyvbind -tC231 -P64 -fflathex,bin -A" + TestKey +
             ",0,0400 -a0400,8000 -fsealed -y5:0004 -g -m -FFFFF "
             "-R " +
             C231Header + " " + CxxxConfigData + " " + Versions + " -lsys -ulibcrtkyv.a -oradio.hex -b#text:400 " +
             C231Placements + " -bstack:@data.400 -b#txth:@data " + C231Definitions + " -d___trace_fifo:ffff " +
             Objects},
        {"AES, boot source 2",
         [](LinkRig& rig) {
             rig.target.profile = Profile("QORC231 INTRAM(32k,Host)");
             // Booting from the host puts 10000,2000,byte behind the key and a third value 0 into
             // -a. It also changes one header word from 0000 to 0001, so C231Header cannot be used
             // here.
             rig.project.Settings([](ProjectConfiguration& c) { c.AesKeyText = TestKey; });
         },
         "/opt/qorlan/bin/kyvbind -tC231 -P64 -fflathex,bin -A" + TestKey +
             ",10000,2000,byte -a0400,8000,0 -fsealed -y5:0004 -g "
             "-m -FFFFF -R "
             "-w0:4B45,Low($size),High($size),Min($size-400,8000),10000-.12000000/"
             ".38400,0000,0001,0000,0000,0070,0000,0000,0000,0000,0007,4000,3B66,1204,0014,0014,0000 " +
             CxxxConfigData + " " + Versions + " -lsys -ulibcrtkyv.a -oradio.hex -b#text:400 " + C231Placements +
             " -bstack:@data.400 -b#txth:@data " + C231Definitions + " -d___trace_fifo:ffff " + Objects},
        {"AES with code in the cache",
         [](LinkRig& rig) {
             rig.target.profile = Profile("QORC220 CACHE(16k)");
             // With the code in the cache nothing follows the key, -a is dropped, and -y5 has 0006
             // instead of 0004.
             rig.project.Settings([](ProjectConfiguration& c) { c.AesKeyText = TestKey; });
         },
         "/opt/qorlan/bin/kyvbind -tC220 -P64 -fflathex,bin -A" + TestKey +
             " -fsealed -y5:0006 -g -m -FFFFF -R "
             "-w0:4B45,Low($size),High($size),Min($size-400,4000),10000-.12000000/"
             ".38400,0002,0000,0000,0000,0070,0000,0000,0000,0000,0007,4000,3B66,1204,0014,0014,0000 "
             "-w@__crtKyv_ConfigDataV462:0000,0002,0000,0000,0000,0000,0000,1120,0000,0000,0000,0,0 " +
             Versions + " -lsys -ulibcrtkyv.a -oradio.hex -b#text*8:400 " + C231Placements +
             " -bstack:@data.400 -b#txth*8:@data -bcnsth:@txth -bfram:0[08E80000] -d__dp0h:0 -dXDATAPAGE:0 "
             "-dXDATASTART:00000 -dXDATABASE:00000 -dCODEPAGE:$current_segment -dBASEPAGE:0000 -d__intram_size:9000 "
             "-d_nil:0 -d__xsph:0 -d__xspl:@__stack_end -dFASTDATAPAGE:08E8 -d__fastdata_start:08E80000 "
             "-d__heap_start:@__stack_end -d__data24_start:6000 -d__data24_page:08E0 -d__data24_base:08E06000 "
             "-d___trace_fifo:ffff " +
             Objects},
        {"DFU with version 1.23",
         [](LinkRig& rig) {
             rig.project.Settings([](ProjectConfiguration& c) {
                 c.DfuVendorId = 0x1234;
                 c.DfuProductId = 0x5678;
                 c.DfuId = 0x9ABC;
                 c.DfuLoadAddress = 0x10000;
                 // The version appears twice. -U ends in the BCD word 0123, and AppVersion gets
                 // the text with two characters a word, the first in the low byte: "1" and "." are
                 // 31 and 2E, giving 2E31, then 3332, then a zero word as the end.
                 c.FirmwareVersion = "1.23";
             });
         },
         "/opt/qorlan/bin/kyvbind -tB620 -P64 -fflathex,bin -g -m -FFFFF -W4:400,400 -R "
         "-U040C,1234,5678,9ABC,00010000,0123 -w0:4B45,# -w@__crtKyv_AppVersion:2E31,3332,0000 " +
             Versions + " -lsys -ulibcrtkyv.a -oradio.hex -btext:400 " + B620Placements +
             " -bstack:@data.400 -btxth:@data " + B620Definitions + " -d___trace_fifo:ffff " + Objects},
        {"Cxxx DFU",
         [](LinkRig& rig) {
             rig.target.profile = Profile("QORC231 INTRAM(32k)");
             // Without a firmware version -U ends behind the load address, which is 0 here, and no
             // version text is stored. The option starts with 080C on this processor and with 040C
             // on the B620.
             rig.project.Settings([](ProjectConfiguration& c) {
                 c.DfuVendorId = 0x1234;
                 c.DfuProductId = 0x5678;
                 c.DfuId = 0x9ABC;
             });
         },
         "/opt/qorlan/bin/kyvbind -tC231 -P64 -fflathex,bin -g -m -FFFFF -R -U080C,1234,5678,9ABC,00000000 " +
             C231Header + " " + CxxxConfigData + " " + Versions + " -lsys -ulibcrtkyv.a -oradio.hex -btext:400 " +
             C231Placements + " -bstack:@data.400 -btxth:@data " + C231Definitions + " -d___trace_fifo:ffff " +
             Objects},
        {"Trace mode",
         [](LinkRig& rig) {
             rig.trace = true;
             rig.target.profile = Profile("QORC231 INTRAM(32k)");
             rig.project.Settings([](ProjectConfiguration& c) {
                 // The key and the DFU numbers are set on purpose. A trace build still leaves out
                 // the binary image, the encryption options, -U and the ___trace_fifo definition,
                 // so an ordinary hex link remains.
                 c.AesKeyText = TestKey;
                 c.DfuVendorId = 0x1234;
                 c.DfuProductId = 0x5678;
                 c.DfuId = 0x9ABC;
             });
         },
         "/opt/qorlan/bin/kyvbind -tC231 -P64 -fflathex -g -m -FFFFF -R " + C231Header + " " + CxxxConfigData + " " +
             Versions + " -lsys -ulibcrtkyv.a -oradio.hex -btext:400 " + C231Placements +
             " -bstack:@data.400 -btxth:@data " + C231Definitions + " " + Objects},
        {"Embedded image of kind 0",
         [](LinkRig& rig) {
             // The variable expands to the project folder. With an embedded image, -W0 and its
             // path stand where the base case has -W4:400,400.
             rig.project.Settings([](ProjectConfiguration& c) { c.EmbeddedImage = "$(ProjectDir)boot.bin"; });
         },
         "/opt/qorlan/bin/kyvbind -tB620 -P64 -fflathex,bin -g -m -FFFFF -W0:~/work/radio/boot.bin -R -w0:4B45,# " +
             Versions + " -lsys -ulibcrtkyv.a -oradio.hex -btext:400 " + B620Placements +
             " -bstack:@data.400 -btxth:@data " + B620Definitions + " -d___trace_fifo:ffff " + Objects},
        {"Embedded image of kind 2",
         [](LinkRig& rig) {
             rig.project.Settings(
                 [folder = rig.folder](ProjectConfiguration& c) { c.EmbeddedImage = folder + "boot.bin"; });
             // Compared with kind 0, the 800 given here adds -w4:0800 and nothing else changes.
             rig.target.embeddedImage = {2, 0x800, 0, 0};
         },
         "/opt/qorlan/bin/kyvbind -tB620 -P64 -fflathex,bin -g -m -FFFFF -W0:~/work/radio/boot.bin -R -w0:4B45,# "
         "-w4:0800 " +
             Versions + " -lsys -ulibcrtkyv.a -oradio.hex -btext:400 " + B620Placements +
             " -bstack:@data.400 -btxth:@data " + B620Definitions + " -d___trace_fifo:ffff " + Objects},
        {"Fixed-size bootloader, stack by size, XDATA given",
         [](LinkRig& rig) {
             // The bootloader size 800 and the protected start 400 appear in -w4:0,0800,0400, and
             // the stack size turns -bstack:@data.400 into -bstack:@data.200.
             rig.project.Settings([](ProjectConfiguration& c) {
                 c.FixedSizeBootloader = 1;
                 c.BootloaderSize = 0x800;
                 c.ProtectedAreaStart = 0x400;
                 c.StackSize = 0x200;
             });
             // 42000 is page 4 with offset 2000, hence -bdata:2000[40000] and an XDATAPAGE of 4.
             // The stack top is 0, so the stack goes by its size. Here txth follows the text
             // segment and not the data.
             rig.placement = {0x00042000, 0, -1, -1};
         },
         "/opt/qorlan/bin/kyvbind -tB620 -P64 -fflathex,bin -g -m -FFFFF -W4:400,400 -R -w0:4B45,# -w4:0,0800,0400 " +
             Versions +
             " -lsys -ulibcrtkyv.a -oradio.hex -btext:400 -bconst:@text -bcnstu:@text -bsystab:@text -bidata:@text "
             "-bdata:2000[40000] -biram:18 -bfixd:0 -bfixi:0 -bcst:0 -bbss:@data -bstack:@data.200 -btxth:@text "
             "-bcnsth:@txth -C400,0,FC00 -E800 -d__dp0h:4 -dXDATAPAGE:4 -dXDATASTART:00042000 -dXDATABASE:40000 "
             "-dCODEPAGE:$current_segment -dBASEPAGE:0000 -d__intram_size:4000 -d_nil:0 -d__xsph:4 "
             "-d__xspl:@__stack_end -d__heap_start:@__stack_end -d___trace_fifo:ffff " +
             Objects},
        {"Output modes 0, 2 and 3 formats",
         [](LinkRig& rig) { rig.project.Settings([](ProjectConfiguration& c) { c.OutputFileMode = 3; }); },
         "/opt/qorlan/bin/kyvbind -tB620 -P64 -fflathex,zasm -S_radio -g -m -FFFFF -W4:400,400 -R -w0:4B45,# " +
             Versions + " -lsys -ulibcrtkyv.a -oradio.hex -btext:400 " + B620Placements +
             " -bstack:@data.400 -btxth:@data " + B620Definitions + " -d___trace_fifo:ffff " + Objects},
        {"Cxxx QSPI SRAM without a board",
         [](LinkRig& rig) {
             rig.target.profile = Profile("QORC231 INTRAM(32k)");
             // Only the kind of memory on port A is changed. Without a board the default clock and
             // the 23LC family apply, which gives the word A0A6 and the name of the routine at the
             // end of the configuration data. Some header words change too, so this case spells
             // them out.
             rig.target.profile.kindA = MemoryKind::QspiSram;
         },
         "/opt/qorlan/bin/kyvbind -tC231 -P64 -fflathex,bin -g -m -FFFFF -R -w0:4B45,Low($size),High($size),"
         "Min($size-400,8000),10000-.12000000/.38400,0000,0000,2000,0000,0074,0000,0000,0000,0000,0003,4000,3B66,1204,"
         "0014,0014,0000 -w@__crtKyv_ConfigDataV462:0000,0000,0000,0000,0000,0000,0000,1120,0000,0000,0000,A0A6,"
         "@_crtKyv_QsrInit_23LC$R5$ " +
             Versions + " -lsys -ulibcrtkyv.a -oradio.hex -btext:400 " + C231Placements +
             " -bstack:@data.400 -btxth:@data " + C231Definitions + " -d___trace_fifo:ffff " + Objects},
        {"Split binary, non-standard signature, library folders",
         [](LinkRig& rig) {
             rig.project.Settings([](ProjectConfiguration& c) {
                 c.OutputFileMode = 4;
                 // The split address becomes -B8000, while the formats stay those of the base
                 // case.
                 c.SplitAddress = 0x8000;
                 // Takes the place of 4B45, the first word of -w0 in the other cases.
                 c.FirmwareSignature = 0x1234;
                 // Both are resolved against the project folder. The variable gives
                 // /work/radio/lib, and the second entry gives /work/shared: the backslash counts
                 // as a separator, and a separator at the end is dropped.
                 c.LibraryFolders = {"$(ProjectDir)lib/", "../shared\\"};
             });
         },
         "/opt/qorlan/bin/kyvbind -tB620 -P64 -fflathex,bin -B8000 -g -m -FFFFF -W4:400,400 -R -w0:1234,# " + Versions +
             " -L/work/radio/lib -L/work/shared -lsys -ulibcrtkyv.a -oradio.hex -btext:400 " + B620Placements +
             " -bstack:@data.400 -btxth:@data " + B620Definitions + " -d___trace_fifo:ffff " + Objects},
    };
}

TEST(KyvbindCommandLine, GoldenArgvForTheConfigurationMatrix) {
    for (const GoldenCase& c : GoldenCases()) {
        // A new rig for each case, so that no setting carries over into the next command.
        LinkRig rig;
        c.setUp(rig);
        const BuiltCommand built = Build(rig);
        EXPECT_TRUE(built.command.valid) << c.name;
        EXPECT_EQ(Joined(built.command.argv), c.argv) << c.name;
    }
}

TEST(KyvbindCommandLine, SetUpLinesGoToTheBuildLog) {
    LinkRig sealed;
    sealed.target.profile = Profile("QORC231 INTRAM(32k)");
    sealed.project.Settings([](ProjectConfiguration& c) {
        c.AesKeyText = TestKey;
        c.DfuLoadAddress = 0x123456;
        c.FirmwareSignature = 0x1234;
    });
    const BuiltCommand built = Build(sealed);
    // The load address 123456 is reported as the 23456 that goes into -A. The warning comes from a
    // signature other than 4B45.
    EXPECT_EQ(built.log, (std::vector<std::string>{"!I Encrypted for 23456 (using DFU Load Address)",
                                                   "!W Non standard firmware ID 1234, bootloader required!"}));
    // These are notes on the set-up and not linker output, so the caller's list stays empty.
    EXPECT_TRUE(built.output.empty());
    // Messages that show the command never show the key.
    const std::string shown = LinkerCommandText(built.command);
    EXPECT_EQ(shown.find("KEY"), std::string::npos) << shown;
    // The whole argument is masked, the address behind the key included: ",23456" is gone and -a
    // follows directly.
    EXPECT_NE(shown.find(" -A<hidden> -a0400,8000 "), std::string::npos) << shown;
}

TEST(KyvbindCommandLine, TraceBuildRemovesTheBinariesOfEarlierBuilds) {
    const std::string folder = test::ScratchFolder();
    std::filesystem::create_directories(folder + "build");
    for (const char* name : {"radio.bin", "radio.z.bin", "radio.sealed.bin", "radio.dfu", "radio_low.bin"})
        test::WriteFileBytes(folder + "build/" + name, "old");
    // The cases share one folder and build on each other, so their order matters. The first
    // removes radio.bin and the sealed and DFU files, the second finds only radio_low.bin, and the
    // third, with mode 0, logs nothing at all. radio.z.bin stays through all of them, which shows
    // that the removal goes by exact names.
    const struct {
        int mode;
        bool key;
        int vendor;
        std::vector<std::string> log;
        std::vector<std::string> left;
    } cases[] = {
        {1,
         true,
         0x1234,
         {"!W TRACE specified, binary image file radio.bin removed!",
          "!W TRACE specified, binary image file radio.sealed.bin removed!",
          "!W TRACE specified, binary image file radio.dfu removed!",
          "!W TRACE specified, no binary image file created!"},
         {"radio.z.bin", "radio_low.bin"}},
        // Files that are not there are not reported.
        {4,
         false,
         0,
         {"!W TRACE specified, binary image file radio_low.bin removed!",
          "!W TRACE specified, no binary image file created!"},
         {"radio.z.bin"}},
        {0, true, 0x1234, {}, {"radio.z.bin"}},
    };
    for (const auto& c : cases) {
        LinkRig rig(folder);
        rig.trace = true;
        rig.project.Settings([&](ProjectConfiguration& config) {
            config.OutputFileMode = c.mode;
            config.AesKeyText = c.key ? "{KEY}" : "";
            config.DfuVendorId = c.vendor;
        });
        // Making the command is enough to remove the files; no link runs in this test.
        EXPECT_EQ(Build(rig).log, c.log) << c.mode;
        for (const std::string& name : c.left)
            EXPECT_TRUE(std::filesystem::exists(folder + "build/" + name)) << c.mode << " " << name;
    }
    EXPECT_FALSE(std::filesystem::exists(folder + "build/radio.bin"));
}

TEST(KyvbindCommandLine, QspiNorWordsComeFromTheBoardsCatalogueDevice) {
    FixtureQspiCatalog catalog;
    // The four words of the device. They must turn up as the third to sixth value of the
    // configuration data.
    catalog.devices["MX25L"] = {0x2EB, 0x11D, 0x3090, 0x8002};
    BoardQspiSettings board;
    board.name = "EVB";
    board.qspiDevice = "MX25L";
    // Changes the last of the device's words from 8002 to 8102.
    board.dualQspi = true;

    // The prefix is 27 characters long, and the 29 behind it are six words of four digits with
    // five commas. "none" tells a command without this argument from one whose words are zero.
    const auto configData = [](const BuiltCommand& built) {
        for (const std::string& argument : built.command.argv)
            if (argument.rfind("-w@__crtKyv_ConfigDataV462:", 0) == 0)
                return argument.substr(27, 29);
        return std::string("none");
    };
    // The rig gets pointers to the board and the catalogue, so what a test changes in them between
    // two calls takes effect in the next command.
    const auto build = [&](const BoardQspiSettings* withBoard, QspiCatalogIf* withCatalog) {
        LinkRig rig;
        rig.target.profile = Profile("QORC231 INTRAM(32k)");
        rig.target.profile.kindB = MemoryKind::QspiNor;
        rig.target.board = withBoard;
        rig.target.qspiCatalog = withCatalog;
        return Build(rig);
    };

    BuiltCommand built = build(&board, &catalog);
    EXPECT_EQ(configData(built), "0000,0000,02EB,011D,3090,8102");
    EXPECT_TRUE(built.output.empty());
    // The driver folder is scanned before the device's parameters are asked for.
    EXPECT_EQ(catalog.calls, (std::vector<std::string>{"scan /opt/qorlan/drivers/", "parameters MX25L"}));

    built = build(nullptr, &catalog);
    EXPECT_EQ(configData(built), "0000,0000,0000,0000,0000,0000");
    EXPECT_EQ(built.output, std::vector<std::string>{"!W No Board defined, QSPI NOR not configured"});

    // A failed scan is reported in the catalogue's own words behind the !W, and the words of the
    // device stay 0.
    catalog.scanError = "No TDF Files in /opt/qorlan/drivers/";
    built = build(&board, &catalog);
    EXPECT_EQ(configData(built), "0000,0000,0000,0000,0000,0000");
    EXPECT_EQ(built.output, std::vector<std::string>{"!W No TDF Files in /opt/qorlan/drivers/"});

    // The scan has to work again, or its error would come before the one about the unknown device.
    catalog.scanError.clear();
    board.qspiDevice = "UNKNOWN";
    built = build(&board, &catalog);
    EXPECT_EQ(built.output, std::vector<std::string>{"!W Unable to retrieve Driver Parameters for UNKNOWN"});

    // An unknown driver folder configures nothing and says nothing.
    catalog.driverFolder.clear();
    built = build(&board, &catalog);
    EXPECT_EQ(configData(built), "0000,0000,0000,0000,0000,0000");
    EXPECT_TRUE(built.output.empty());
}

TEST(KyvbindCommandLine, QspiSramWordAndItsInitialisationRoutine) {
    LinkRig rig;
    rig.target.profile = Profile("QORC231 INTRAM(32k)");
    rig.target.profile.kindA = MemoryKind::QspiSram;
    rig.target.profile.sizeA = 17;
    BoardQspiSettings board;
    board.spiSramFamily = "ESP";
    board.spiSramQuad = 1;
    board.spiSramMhz = 50;
    board.spiSramCsHigh = 12;
    rig.target.board = &board;
    const BuiltCommand built = Build(rig);
    // The same settings are a row of the table in the next test, which gives the word 9027. The
    // family ESP takes the place of 23LC in the name of the routine, and the QSPI NOR words before
    // it stay 0.
    const std::string expected = "-w@__crtKyv_ConfigDataV462:0000,0000,0000,0000,0000,0000,0000,1120,0000,0000,0000,"
                                 "9027,@_crtKyv_QsrInit_ESP$R5$";
    EXPECT_NE(std::find(built.command.argv.begin(), built.command.argv.end(), expected), built.command.argv.end());
}

TEST(QspiSramConfig, WordFromPortAAndTheBoard) {
    // One board serves all rows and is filled anew before each. Rows with a null board must ignore
    // what it holds.
    BoardQspiSettings board;
    // The rows show how the word is put together. The divider steps are the second digit from the
    // right: A for ten, 2 for two, F as the cap. The chip-select code starts at bit 11, so 2 adds
    // 1000 and the cap of 7 adds 3800. Quad sets the lowest bit. That makes 8000 + 1000 + 20 + 7 =
    // 9027 for the quad row. With port B first, 4000 stands in place of 8000.
    const struct {
        const char* name;
        int kindA, sizeA;
        bool portBFirst;
        const BoardQspiSettings* board;
        int quad, mhz, csHigh;
        uint16_t word;
        bool warned;
    } cases[] = {
        {"no QSPI SRAM", MemoryKind::Sdram, 20, false, nullptr, 0, 0, 0, 0, false},
        // Default: 16 MHz gives 10 steps (200 / 12 = 16), chip-select code 4.
        {"no board", MemoryKind::QspiSram, 15, false, nullptr, 0, 0, 0, 0xA0A4, true},
        {"port B first, large", MemoryKind::QspiSram, 16, true, nullptr, 0, 0, 0, 0x60A6, true},
        // 50 MHz: 200 / 4 = 50 after two steps; 12 ns gives 3 - 1 = 2.
        {"quad 50 MHz", MemoryKind::QspiSram, 17, false, &board, 1, 50, 12, 0x9027, false},
        {"100 MHz and more", MemoryKind::QspiSram, 17, false, &board, 0, 133, 0, 0x8006, false},
        {"long chip-select time is capped", MemoryKind::QspiSram, 17, false, &board, 0, 100, 80, 0xB806, false},
        // Below 12 MHz the steps run past the four bits; the slowest setting the field holds is
        // taken instead of a word whose divider spills into the next field.
        {"slowest clock", MemoryKind::QspiSram, 17, false, &board, 0, 2, 5, 0x80F6, false},
    };
    for (const auto& c : cases) {
        TargetProfile profile = Profile("QORC231 INTRAM(32k)");
        profile.kindA = c.kindA;
        profile.sizeA = c.sizeA;
        profile.portBFirst = c.portBFirst;
        board.spiSramQuad = c.quad;
        board.spiSramMhz = c.mhz;
        board.spiSramCsHigh = c.csHigh;
        std::vector<std::string> warnings;
        EXPECT_EQ(QspiSramConfigWord(profile, c.board, &warnings), c.word) << c.name;
        // A missing board is worth a warning only if port A holds QSPI SRAM. The SDRAM row has no
        // board either, yet it gives the word 0 silently.
        EXPECT_EQ(warnings.size(), c.warned ? 1u : 0u) << c.name;
    }
    // A null board and a board whose family was not set both fall back to 23LC.
    EXPECT_EQ(QspiSramFamily(nullptr), "23LC");
    EXPECT_EQ(QspiSramFamily(&board), "23LC");
    board.spiSramFamily = "ESP";
    EXPECT_EQ(QspiSramFamily(&board), "ESP");
}

TEST(KyvbindCommandLine, ProjectTextsStaySingleArguments) {
    const std::string folder = test::ScratchFolder();
    // Quotes, blanks and the look of an option within one name. A command line that is split at
    // blanks would turn -o/tmp/x into an argument of its own.
    const std::string hostile = "my \"radio\" -o/tmp/x";
    LinkRig rig(folder);
    rig.project.Model().SetProjectName(hostile);
    // The same by way of a variable, with a quote in front and an @, the mark of a response file,
    // further on.
    rig.project.Model().Variables().Set("EVIL", "x\" -o" + folder + "evil.bin @" + folder + "list", false);
    rig.project.Settings([&](ProjectConfiguration& c) {
        // Mode 3 is what brings the project name into the command, as the -S option.
        c.OutputFileMode = 3;
        c.LibraryFolders = {"$(EVIL)"};
    });
    // The object of this file would be called -oevil.o, which reads as an output option. The file
    // is added last, so its object is the last argument.
    rig.project.File(folder + "-o" + "evil.s");
    const BuiltCommand built = Build(rig);
    const std::vector<std::string>& argv = built.command.argv;
    // Compared as a whole argument: the quotes and blanks arrive unchanged, neither escaped nor
    // split.
    EXPECT_NE(std::find(argv.begin(), argv.end(), "-S_" + hostile), argv.end());
    // The argument is found by its -L alone. The -o, the blank and the @ of the expanded variable
    // must then all stand inside this one argument.
    const auto folderArgument =
        std::find_if(argv.begin(), argv.end(), [](const std::string& a) { return a.rfind("-L", 0) == 0; });
    ASSERT_NE(folderArgument, argv.end());
    EXPECT_NE(folderArgument->find("-o" + folder + "evil.bin @"), std::string::npos) << *folderArgument;
    // A file whose name reads as an option is passed as a file.
    EXPECT_EQ(argv.back(), "./-oevil.o");
    for (const std::string& argument : argv)
        EXPECT_NE(argument, "-o/tmp/x");
}

TEST(KyvbindCommandLine, IsLinkFirstComparesFilesNotSpellings) {
    LinkRig rig;
    rig.linkFirst = {"/work/radio/build/Start.o"};
    BuildHost host(rig.Services(), rig.project.Model());
    host.linkFirst = rig.linkFirst;
    // Neither letter case nor the kind of slash makes a different file, but another name does.
    EXPECT_TRUE(IsLinkFirst(host, "/work/radio/build/start.o"));
    EXPECT_TRUE(IsLinkFirst(host, "\\work\\radio\\build\\START.O"));
    EXPECT_FALSE(IsLinkFirst(host, "/work/radio/build/main.o"));
}

// A tool that ended by itself, the only kind of result that has an exit status to judge.
ToolRunResult Exited(int status) {
    ToolRunResult result;
    result.ran = result.exited = true;
    result.exitStatus = status;
    return result;
}

// In contrast to Exited, exited is not set here, so the signal is what gets reported and not a
// status.
ToolRunResult Signalled(int signal) {
    ToolRunResult result;
    result.ran = true;
    result.signal = signal;
    return result;
}

TEST(KyvbindLinkJudging, OutputLinesAndExitDecideTheLink) {
    // lines is what the tool prints, output what the caller must find behind its own text. An
    // error line gets !E in front, and the names after it pass unchanged. The line about the exit
    // status is added only if no error line explains the failure: status 1 with undefined symbols
    // adds none, status 2 after a mere warning does. If the tool did not run, its lines are passed
    // on as they are.
    const struct {
        const char* name;
        std::vector<std::string> lines;
        ToolRunResult result;
        bool linked;
        std::vector<std::string> output;
    } cases[] = {
        {"silent", {}, Exited(0), true, {}},
        {"warnings only", {"!W Segment CODE nearly full"}, Exited(0), true, {"!W Segment CODE nearly full"}},
        {"error with undefined names",
         {"Error: Undefined Symbols", "_main", "__stack", "!W later"},
         Exited(1),
         false,
         {"!E Error: Undefined Symbols", "_main", "__stack", "!W later"}},
        // A message Kyvbind printed without its "!" fails even with exit status 0.
        {"unmarked message", {"W SysTab 3 entries unused"}, Exited(0), false, {"!E W SysTab 3 entries unused"}},
        {"silent failure", {}, Exited(3), false, {"!E kyvbind: exited with status 3"}},
        {"warnings and failure", {"!W x"}, Exited(2), false, {"!W x", "!E kyvbind: exited with status 2"}},
        {"crash", {}, Signalled(11), false, {"!E kyvbind: terminated by signal 11"}},
        {"not run", {"Build aborted"}, ToolRunResult{}, false, {"Build aborted"}},
    };
    for (const auto& c : cases) {
        const std::string folder = test::ScratchFolder();
        LinkRig rig(folder);
        std::filesystem::create_directories(folder + "build");
        // The image and map of an earlier link must be gone before the tool starts, so that a
        // failed link cannot leave them behind as if they were new.
        test::WriteFileBytes(folder + "build/radio.hex", "last build");
        test::WriteFileBytes(folder + "build/radio.mp", "last map");
        // Starts as true, so that the test also fails if the runner is never called.
        bool staleLeft = true;
        // Plays the part of Kyvbind. It notes what the tool would find in the folder, writes an
        // image in every case, the failing ones included, and then gives the lines and the result
        // of the case.
        rig.runner = [&](const ToolCommand& command, std::vector<std::string>& output) {
            staleLeft = std::filesystem::exists(folder + "build/radio.hex") ||
                        std::filesystem::exists(folder + "build/radio.mp");
            EXPECT_EQ(command.folder, folder + "build/");
            test::WriteFileBytes(folder + "build/radio.hex", "this build");
            output.insert(output.end(), c.lines.begin(), c.lines.end());
            return c.result;
        };
        BuildHost host(rig.Services(), rig.project.Model());
        // Lines already in the list must stay and must not be judged. This one has no "!" and
        // would count as an error if it were taken for Kyvbind's, yet the silent case has to link.
        std::vector<std::string> output{"earlier"};
        EXPECT_EQ(RunLinker(host, rig.target, rig.placement, output), c.linked) << c.name;
        std::vector<std::string> expected{"earlier"};
        expected.insert(expected.end(), c.output.begin(), c.output.end());
        EXPECT_EQ(output, expected) << c.name;
        EXPECT_FALSE(staleLeft) << c.name;
        // The runner wrote an image each time, so after a failed link RunLinker itself must have
        // removed it.
        EXPECT_EQ(std::filesystem::exists(folder + "build/radio.hex"), c.linked) << c.name;
    }
}

TEST(KyvbindLinkJudging, TheKeyReachesKyvbindOnlyThroughAPrivateFile) {
    LinkRig rig(test::ScratchFolder());
    rig.target.profile = Profile("QORC231 INTRAM(32k,Nand)");
    rig.project.Settings([](ProjectConfiguration& c) { c.AesKeyText = "{0123456789ABCDEFGHIJKLMN}"; });
    std::string keyFile, keyText;
    unsigned mode = 0;
    // Everything about the file is gathered inside the runner, because the file exists only during
    // the run.
    rig.runner = [&](const ToolCommand& command, std::vector<std::string>&) {
        for (const std::string& argument : command.argv) {
            EXPECT_EQ(argument.find("0123456789"), std::string::npos) << argument;
            // An @ in front names a response file, and the rest of the argument is its path.
            if (argument.rfind('@', 0) == 0)
                keyFile = argument.substr(1);
        }
        struct stat status {};
        // The mask keeps the permission bits and drops the file type that st_mode also holds.
        if (!keyFile.empty() && ::stat(keyFile.c_str(), &status) == 0)
            mode = status.st_mode & 0777;
        keyText = test::ReadFileBytes(keyFile);
        return Exited(0);
    };
    BuildHost host(rig.Services(), rig.project.Model());
    std::vector<std::string> output;
    EXPECT_TRUE(RunLinker(host, rig.target, rig.placement, output));
    ASSERT_FALSE(keyFile.empty());
    // The file holds the complete -A argument, with the 0,0400 of this boot source behind the key,
    // and a line end.
    EXPECT_EQ(keyText, "-A{0123456789ABCDEFGHIJKLMN},0,0400\n");
    // The owner may read and write the file, and nobody else has access.
    EXPECT_EQ(mode, 0600u);
    // The file is gone by the time RunLinker returns, so it does not stay in the folder after the
    // link.
    EXPECT_FALSE(std::filesystem::exists(keyFile));
    for (const std::string& line : host.Log().Lines())
        EXPECT_EQ(line.find("0123456789"), std::string::npos) << line;
}

TEST(KyvbindLinkJudging, AnArgumentThatCannotBeExpandedFailsBeforeTheRun) {
    LinkRig rig;
    // The variable contains itself, so expanding it would never come to an end.
    rig.project.Model().Variables().Set("LOOP", "$(LOOP)x", false);
    rig.project.Settings([](ProjectConfiguration& c) { c.LibraryFolders = {"$(LOOP)"}; });
    BuildHost host(rig.Services(), rig.project.Model());
    std::vector<std::string> output;
    EXPECT_FALSE(RunLinker(host, rig.target, rig.placement, output));
    // The rig's recording runner saw no command, so the link failed before Kyvbind was started.
    // The one line in the output gives the reason.
    EXPECT_TRUE(rig.commands.empty());
    ASSERT_EQ(output.size(), 1u);
    EXPECT_EQ(output[0].rfind("!E Recursive user variable", 0), 0u) << output[0];
}

// Our assembler and linker themselves: the project's objects, a start-up library and two
// libraries are assembled once by kyvasm; every golden configuration is then linked by kyvbind
// in a fresh project folder, which must give the image, the map and the debug file and print
// nothing.
// Sanitized tool runs on a loaded machine may take longer than the build's own limit.
constexpr uint32_t SlowToolLimit = 300000;

// SetUpTestSuite assembles the objects once for the process, and ProjectFolder copies them into a
// new folder for each link, so that no link finds the files of another. The static members carry
// the folder and the names that failed from the one-time step to the tests.
class KyvbindLinkContract : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Each test runs in a process of its own, possibly beside the other one.
        prepared_ = test::ScratchFolder("KyvbindLinkContract-" + std::to_string(::getpid()));
        const std::string fixtures = std::string(QOR_FIXTURES_DIR) + "/link/";
        const std::string e2e = std::string(QOR_FIXTURES_DIR) + "/../../e2e/fixtures/";
        for (const char* name : {"crtkyv.s", "table.s", "start.s", "dsp.s", "mylib.s"})
            std::filesystem::copy_file(fixtures + name, prepared_ + name);
        for (const char* name : {"main.s", "scale.s", "unused.s", "filter.wyx"})
            std::filesystem::copy_file(e2e + name, prepared_ + name);
        // Each object lands beside its source in the prepared folder, where Library and
        // ProjectFolder pick it up. All are assembled for the QORB620 and are later linked for the
        // other processors as well.
        for (const char* name : {"crtkyv", "table", "start", "dsp", "mylib", "main", "scale", "unused"}) {
            ScriptedPrompt prompt;
            std::vector<std::string> lines;
            ToolCommand command{{KYVASM_PROGRAM, "-t", "QORB620", std::string(name) + ".s"}, prepared_};
            // Gives each assembler run five minutes.
            command.timeLimitMilliseconds = SlowToolLimit;
            // A failure here shows in every test of the suite instead of skipping them.
            if (!RunToolProcess(command, lines, prompt).Succeeded())
                assembleFailures_ += std::string(name) + " ";
        }
    }

    // Makes the text of a library: a version line, then the object file of each module between
    // .start and .end. The objects are read from the prepared folder, so they must have been
    // assembled before.
    static std::string Library(const std::vector<const char*>& modules) {
        std::string text = ".version 5147\r\n";
        for (const char* module : modules)
            text += ".start\r\n" + test::ReadFileBytes(prepared_ + module + ".o") + ".end\r\n";
        return text;
    }

    // A project folder with every file the golden configurations name.
    static std::string ProjectFolder() {
        const std::string folder = test::ScratchFolder();
        for (const char* sub : {"build", "lib", "extra"})
            std::filesystem::create_directories(folder + sub);
        // The first name is taken in the prepared folder, the second in the project folder.
        // copy_file throws if the source is missing or the target exists already, which ends the
        // test instead of linking an incomplete project.
        const auto copy = [&](const std::string& from, const std::string& to) {
            std::filesystem::copy_file(prepared_ + from, folder + to);
        };
        copy("main.s", "main.s");
        copy("main.o", "build/main.o");
        // The project lists filter.c, whose object is looked for as build/filter.o. Nothing
        // compiles C here, so the assembled scale.s is put in its place.
        copy("scale.o", "build/filter.o");
        copy("start.o", "build/start.o");
        copy("table.o", "extra/table.o");
        // The source only has to exist; its content is never compiled in these tests.
        test::WriteFileBytes(folder + "filter.c", "");
        // The names behind -u and -l are looked up in this folder, which both tests add to the
        // library folders.
        test::WriteFileBytes(folder + "lib/libcrtkyv.a", Library({"crtkyv"}));
        test::WriteFileBytes(folder + "lib/libsys.a", Library({"unused"}));
        test::WriteFileBytes(folder + "lib/libdsp.a", Library({"dsp"}));
        // This one lies in the project folder itself, because mylib.a is passed as a file with its
        // path and not through -l.
        test::WriteFileBytes(folder + "mylib.a", Library({"mylib"}));
        // The image that the embedded image cases name. Its length is given because the text holds
        // zero bytes, at which a plain C string would end.
        test::WriteFileBytes(folder + "boot.bin",
                             std::string("\x45\x4B\x00\x04\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 16));
        return folder;
    }

    // A fatal failure here keeps the test body from running, so that an assembler that failed is
    // not taken for a fault of the linker. The message names the sources concerned.
    void SetUp() override { ASSERT_EQ(assembleFailures_, "") << "kyvasm failed"; }

    static std::string prepared_;
    static std::string assembleFailures_;
};

std::string KyvbindLinkContract::prepared_;
std::string KyvbindLinkContract::assembleFailures_;

// Works on a copy because the caller's command is const. Only the time limit differs from what the
// link step asked for.
ToolRunResult RunSlowTool(const ToolCommand& command, std::vector<std::string>& output, PromptIf& prompt) {
    ToolCommand slow = command;
    slow.timeLimitMilliseconds = SlowToolLimit;
    return RunToolProcess(slow, output, prompt);
}

TEST_F(KyvbindLinkContract, KyvbindLinksWithEveryGoldenCommand) {
    const std::string programFolder = PathDirectory(KYVBIND_PROGRAM);
    for (const GoldenCase& c : GoldenCases()) {
        const std::string folder = ProjectFolder();
        LinkRig rig(folder);
        // The case comes first, then the real program folder and the lib folder are put on top.
        // The library folder is appended and not assigned, so that folders set by the case stay in
        // the command.
        c.setUp(rig);
        rig.target.programFolder = programFolder;
        rig.project.Settings([&](ProjectConfiguration& config) { config.LibraryFolders.push_back(folder + "lib/"); });
        // Uses the rig's prompt by reference; the rig lives until the end of the loop pass, longer
        // than the link.
        rig.runner = [&](const ToolCommand& command, std::vector<std::string>& output) {
            return RunSlowTool(command, output, rig.prompt);
        };
        BuildHost host(rig.Services(), rig.project.Model());
        host.flags.traceActive = rig.trace;
        host.linkFirst = rig.linkFirst;
        host.linkLibraries = rig.libraries;
        std::vector<std::string> output;
        EXPECT_TRUE(RunLinker(host, rig.target, rig.placement, output)) << c.name;
        // A link may warn, but a line of another kind fails the case even if the link succeeded.
        for (const std::string& line : output)
            EXPECT_EQ(line.rfind("!W ", 0), 0u) << c.name << ": " << line;
        // Image, map and debug file are expected from every case, trace builds included. The
        // sealed and DFU files depend on the options, so the command is built once more and
        // searched for them.
        std::vector<std::string> written{"radio.hex", "radio.mp", "radio.dbg"};
        const std::string command = Joined(Build(rig).command.argv);
        if (command.find(" -fsealed ") != std::string::npos)
            written.push_back("radio.sealed.bin");
        // The blank and the capital letter matter, since every command also holds -ulibcrtkyv.a.
        if (command.find(" -U") != std::string::npos)
            written.push_back("radio.dfu");
        for (const std::string& name : written)
            EXPECT_TRUE(std::filesystem::exists(folder + "build/" + name)) << c.name << ": " << name;
    }
}

TEST_F(KyvbindLinkContract, ProjectTextsCannotAddOptionsToTheLink) {
    const std::string folder = ProjectFolder();
    LinkRig rig(folder);
    rig.target.programFolder = PathDirectory(KYVBIND_PROGRAM);
    // If the quotes or blanks split the name, the linker would see an -o option of its own and
    // could write named.hex. The variable below does the same with variable.hex, so each file name
    // tells which text got through.
    rig.project.Model().SetProjectName("my \"radio\" -o" + folder + "named.hex");
    rig.project.Model().Variables().Set("EVIL", "x\" -o" + folder + "variable.hex", false);
    rig.project.Settings([&](ProjectConfiguration& c) {
        // Needed for the project name to reach the command at all, as part of -S.
        c.OutputFileMode = 3;
        c.LibraryFolders = {folder + "lib/", "$(EVIL)"};
    });
    rig.runner = [&](const ToolCommand& command, std::vector<std::string>& output) {
        return RunSlowTool(command, output, rig.prompt);
    };
    BuildHost host(rig.Services(), rig.project.Model());
    host.linkLibraries = rig.libraries;
    std::vector<std::string> output;
    // The result is not looked at, since the files tell what happened. A failed link leaves no
    // radio.hex, so finding it below also shows that the link worked in spite of the odd texts.
    RunLinker(host, rig.target, rig.placement, output);
    EXPECT_FALSE(std::filesystem::exists(folder + "named.hex"));
    EXPECT_FALSE(std::filesystem::exists(folder + "variable.hex"));
    EXPECT_TRUE(std::filesystem::exists(folder + "build/radio.hex"));
}

} // namespace
} // namespace qor
