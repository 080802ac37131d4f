// The link step: the Kyvbind command for a matrix of configurations (golden argv), the words
// only Kyvbind's caller computes (QSPI SRAM word, fuse word, QSPI NOR words), the judging of
// Kyvbind's output and exit, the key that reaches Kyvbind only through a private response file,
// project texts that stay single arguments, and the removal of earlier trace-build binaries.
#include "build/LinkStep.h"
#include "asm/HeadlessBuildEnvironment.h"
#include "build/BuildHost.h"
#include "build/QspiSramConfig.h"
#include "support/BuildProjectFixture.h"
#include "support/FixtureQspiCatalog.h"
#include "support/RecordingDocuments.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/stat.h>

namespace qor {
namespace {

using test::BuildProjectFixture;
using test::FixtureQspiCatalog;
using test::RecordingDocuments;

[[maybe_unused]] bool Exists(const std::string& path) {
    return std::filesystem::exists(path);
}

[[maybe_unused]] void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

[[maybe_unused]] std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A space is added once text is non-empty, so an argument that itself holds a space reads like two
// in the result. Comparing joined strings checks the words and their order, not where one argument
// ends and the next begins.
std::string Joined(const std::vector<std::string>& argv) {
    std::string text;
    for (const std::string& argument : argv)
        text += (text.empty() ? "" : " ") + argument;
    return text;
}

// A text the parser rejects is reported with EXPECT_EQ, which does not end the test. The caller
// still gets the profile in whatever state the parser left it, so a wrong argv further on can be a
// consequence of a failure reported here.
TargetProfile Profile(const char* text) {
    TargetProfile profile;
    EXPECT_EQ(ParseTargetProfile(profile, text), std::nullopt) << text;
    return profile;
}

// A project "radio" in `folder` with two sources, an excluded one, an object and the system
// library, linked by a recording runner unless a test gives its own.
struct LinkRig {
    // The folder must end in a slash because file names are appended to it directly. Inside the
    // constructor the name folder means the parameter, which is why project can be initialised
    // from it although the member folder is declared later and has no value yet.
    explicit LinkRig(const std::string& folder = "/work/radio/") : project(folder, "radio"), folder(folder) {
        project.Settings([&](ProjectConfiguration& c) {
            // Expected file names are relative to this file's folder, build/: the project's
            // extra/table.o becomes ../extra/table.o, and the output is plain radio.hex.
            c.HexFile = folder + "build/radio.hex";
            // With no folders to start from, a -L argument appears just in a case that sets
            // LibraryFolders itself.
            c.LibraryFolders.clear();
        });
        project.File(folder + "main.s").File(folder + "filter.c").File(folder + "old.s", true);
        project.File(folder + "extra/table.o");
        target.profile = Profile("QORB620");
        target.programFolder = "/opt/qorlan/bin/";
        // The lambda holds this, so a copied LinkRig would go on recording into the original's
        // commands. Rigs are therefore built in place and passed by reference.
        runner = [this](const ToolCommand& command, std::vector<std::string>&) {
            commands.push_back(command);
            ToolRunResult result;
            result.ran = result.exited = true;
            return result;
        };
    }

    // The returned services hold this through the tool runner, so the rig must outlive a BuildHost
    // made from them.
    BuildHostServices Services() {
        BuildHostServices services{prompt, clock, documents, environment};
        // The four hex digits are printed as they stand: 0x310 becomes the 0310 of the
        // __crtKyv_QorlanVersion word.
        services.ideVersionBcd = 0x310;
        // The member runner is looked up when the tool is called, so a test can still replace it
        // after the services have been handed to a host.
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
    // The values are, in order, the XDATA address, the stack top, the IDATA address and the
    // CODEHIGH address. In the expected commands -1 leaves the default placement, such as
    // -bdata:@text, and a stack top of 0 places the stack by size, as in @data.400.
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

// Builds the command without running it. The flags and object lists go into the host first because
// BuildLinkerCommand gets its input through the host; the log is copied last, so it includes what
// the call reported, and before the host is destroyed.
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
// The second word follows the cache size in units of 8k, so it is 0000 for the INTRAM profiles,
// 0005 for CACHE(40k) and 0002 for CACHE(16k).
const std::string CxxxConfigData =
    "-w@__crtKyv_ConfigDataV462:0000,0000,0000,0000,0000,0000,0000,1120,0000,0000,0000,0,0";
// The application version sits at the address just below the code: code at 400 gives 3FF, and code
// at 10400 gives 103FF.
const std::string Versions = "-w@__crtKyv_QorlanVersion:0310 -w3FF:@__crtKyv_AppVersion";
// Holds for XDATA placed after the code and IDATA at its default. A case that gives either address
// has to write the whole list, because the changed argument lies in the middle.
const std::string C231Placements = "-bconst:@text -bcnstu:@text -bsystab:@text -bidata~2:@text -bdata*2:@text "
                                   "-biram:23 -biramh:0100 -bfixd:0 -bfixi:0 -bcst:0 -bbss*2:@data";
// Valid while XDATA follows the code, which leaves fast RAM unused by it and puts the heap at the
// stack end. The data24 base joins page and start: 08E0 and 8000 give 08E08000.
const std::string C231Definitions =
    "-bcnsth:@txth -bfram:0[08E80000] -d__dp0h:0 -dXDATAPAGE:0 -dXDATASTART:00000 -dXDATABASE:00000 "
    "-dCODEPAGE:$current_segment -dBASEPAGE:0000 -d__intram_size:C000 -d_nil:0 -d__xsph:0 -d__xspl:@__stack_end "
    "-dFASTDATAPAGE:08E8 -d__fastdata_start:08E80000 -d__heap_start:@__stack_end -d__data24_start:8000 "
    "-d__data24_page:08E0 -d__data24_base:08E08000";
const std::string B620Placements = "-bconst:@text -bcnstu:@text -bsystab:@text -bidata:@text -bdata:@text -biram:18 "
                                   "-bfixd:0 -bfixi:0 -bcst:0 -bbss:@data";
// The internal RAM size of 4000 belongs to the B620. The B720 and B730 cases need 8000 and so
// carry their own copy of these definitions.
const std::string B620Definitions =
    "-bcnsth:@txth -d__dp0h:0 -dXDATAPAGE:0 -dXDATASTART:00000 -dXDATABASE:00000 -dCODEPAGE:$current_segment "
    "-dBASEPAGE:0000 -d__intram_size:4000 -d_nil:0 -d__xsph:0 -d__xspl:@__stack_end -d__heap_start:@__stack_end";
// The sources main.s and filter.c appear as their objects. The excluded old.s must leave no trace
// here, so a build that linked it would fail the cases that use this list.
const std::string Objects = "main.o filter.o ../extra/table.o";

// setUp changes a fresh LinkRig before the command is built, and argv is the whole expected
// command in the form Joined gives it.
struct GoldenCase {
    const char* name;
    std::function<void(LinkRig&)> setUp;
    std::string argv;
};

// Whole commands are compared, so a moved, doubled or lost argument fails as surely as a wrong
// value. Changing one of the shared constants changes the expectation of several cases at once.
TEST(KyvbindCommandLine, GoldenArgvForTheConfigurationMatrix) {
    const GoldenCase cases[] = {
        {"B620 base", [](LinkRig&) {},
         "/opt/qorlan/bin/kyvbind -tB620 -P64 -fflathex,bin -g -m -FFFFF -W4:400,400 -R -w0:4B45,# " + Versions +
             " -lsys -ulibcrtkyv.a -oradio.hex -btext:400 " + B620Placements + " -bstack:@data.400 -btxth:@data " +
             B620Definitions + " -d___trace_fifo:ffff " + Objects},
        {"Cxxx, XDATA after CODE, stack top, libraries, link-first",
         [](LinkRig& rig) {
             rig.target.profile = Profile("QORC231 INTRAM(32k)");
             // A stack top replaces placement by size: -bstack:1234 instead of -bstack:@data.400.
             rig.placement = {-1, 0x1234, -1, -1};
             // A name of the form libX.a turns into -lX, as libdsp.a into -ldsp. mylib.a lacks the
             // prefix, so it is passed as a file with its full path after the objects.
             rig.libraries = {"libsys.a", "mylib.a", "libdsp.a"};
             // filter.o is also a project object; it must move to the front and not be linked a
             // second time. start.o belongs to no project source and is linked all the same.
             rig.linkFirst = {"/work/radio/build/filter.o", "/work/radio/build/start.o"};
         },
         "/opt/qorlan/bin/kyvbind -tC231 -P64 -fflathex,bin -g -m -FFFFF -R " + C231Header + " " + CxxxConfigData +
             " " + Versions + " -lsys -ldsp -ulibcrtkyv.a -oradio.hex -btext:400 " + C231Placements +
             " -bstack:1234 -btxth:@data " + C231Definitions +
             " -d___trace_fifo:ffff filter.o start.o main.o ../extra/table.o /work/radio/mylib.a"},
        {"Cxxx CACHE, code above 64K, XDATA in fast RAM, CODEHIGH, IDATA",
         [](LinkRig& rig) {
             rig.target.profile = Profile("QORC220 CACHE(40k)");
             // Code above 64K moves whatever is tied to the code segment: 0x10400 gives -I10000,
             // the header at -w10000, both fixed sections at 10000 and BASEPAGE 0001.
             rig.project.Settings([](ProjectConfiguration& c) { c.Code = 0x10400; });
             // The XDATA address is split into page, base and offset: 0x08E80100 gives page 8E8,
             // base 8E80000 and -bdata*2:100[8E80000]. As XDATA now lies in fast RAM, fast data
             // starts after the stack and the heap after fast RAM. CODEHIGH at 0x2000 also becomes
             // the start of data24.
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
             // The six fuse values are packed into the last header word, here 8057. The word B7F0
             // before it and -w7:00FC are the same in the B720 case, so they do not depend on
             // these values.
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
             // Other values on another chip change just the fuse word, to 01EE; the rest of the
             // header matches the B730 case.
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
                 c.AesKeyText = "0x0011-2233-4455-6677-8899-AABB-CCDD-EEFF";
                 // Of the load address the low 20 bits reach the -A argument: 0x123456 becomes
                 // 23456. The address alone does not make this a DFU build, so no -U is expected.
                 c.DfuLoadAddress = 0x123456;
             });
         },
         "/opt/qorlan/bin/kyvbind -tC231 -P64 -fflathex,bin -A0x0011-2233-4455-6677-8899-AABB-CCDD-EEFF,23456 "
         "-a0400,8000 -fsealed -y5:0004 -g -m -FFFFF -R " +
             C231Header + " " + CxxxConfigData + " " + Versions + " -lsys -ulibcrtkyv.a -oradio.hex -b#text:400 " +
             C231Placements + " -bstack:@data.400 -b#txth:@data " + C231Definitions + " -d___trace_fifo:ffff " +
             Objects},
        {"AES, boot source 1",
         [](LinkRig& rig) {
             // Nand changes the end of -A to 0,0400 and leaves the header as it is for plain
             // INTRAM(32k). Text and CODEHIGH take the # form, as in the other encrypted cases.
             rig.target.profile = Profile("QORC231 INTRAM(32k,Nand)");
             rig.project.Settings([](ProjectConfiguration& c) { c.AesKeyText = "{KEY}"; });
         },
         "/opt/qorlan/bin/kyvbind -tC231 -P64 -fflathex,bin -A{KEY},0,0400 -a0400,8000 -fsealed -y5:0004 -g -m -FFFFF "
         "-R " +
             C231Header + " " + CxxxConfigData + " " + Versions + " -lsys -ulibcrtkyv.a -oradio.hex -b#text:400 " +
             C231Placements + " -bstack:@data.400 -b#txth:@data " + C231Definitions + " -d___trace_fifo:ffff " +
             Objects},
        {"AES, boot source 2",
         [](LinkRig& rig) {
             // Host also changes the header, where the second word after .38400 becomes 0001, so
             // C231Header cannot be used here. A third value, 0, is added to -a.
             rig.target.profile = Profile("QORC231 INTRAM(32k,Host)");
             rig.project.Settings([](ProjectConfiguration& c) { c.AesKeyText = "{KEY}"; });
         },
         "/opt/qorlan/bin/kyvbind -tC231 -P64 -fflathex,bin -A{KEY},10000,2000,byte -a0400,8000,0 -fsealed -y5:0004 -g "
         "-m -FFFFF -R "
         "-w0:4B45,Low($size),High($size),Min($size-400,8000),10000-.12000000/"
         ".38400,0000,0001,0000,0000,0070,0000,0000,0000,0000,0007,4000,3B66,1204,0014,0014,0000 " +
             CxxxConfigData + " " + Versions + " -lsys -ulibcrtkyv.a -oradio.hex -b#text:400 " + C231Placements +
             " -bstack:@data.400 -b#txth:@data " + C231Definitions + " -d___trace_fifo:ffff " + Objects},
        {"AES with code in the cache",
         [](LinkRig& rig) {
             // With the code in the cache, -A carries the key alone, -a is absent and -y5 is 0006
             // instead of 0004. The # mark goes before the section name and *8 after it:
             // -b#text*8.
             rig.target.profile = Profile("QORC220 CACHE(16k)");
             rig.project.Settings([](ProjectConfiguration& c) { c.AesKeyText = "{KEY}"; });
         },
         "/opt/qorlan/bin/kyvbind -tC220 -P64 -fflathex,bin -A{KEY} -fsealed -y5:0006 -g -m -FFFFF -R "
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
                 // The version is used twice. As BCD, 1.23 ends the -U argument as 0123. As text
                 // it is stored in words with the low byte first: "1." is 2E31, "23" is 3332, and
                 // 0000 ends the string.
                 c.FirmwareVersion = "1.23";
             });
         },
         "/opt/qorlan/bin/kyvbind -tB620 -P64 -fflathex,bin -g -m -FFFFF -W4:400,400 -R "
         "-U040C,1234,5678,9ABC,00010000,0123 -w0:4B45,# -w@__crtKyv_AppVersion:2E31,3332,0000 " +
             Versions + " -lsys -ulibcrtkyv.a -oradio.hex -btext:400 " + B620Placements +
             " -bstack:@data.400 -btxth:@data " + B620Definitions + " -d___trace_fifo:ffff " + Objects},
        {"Cxxx DFU",
         [](LinkRig& rig) {
             // Without a firmware version -U ends after the load address, and no version text is
             // written. The first word is 080C here and 040C for the B620.
             rig.target.profile = Profile("QORC231 INTRAM(32k)");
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
             // The key and the DFU ids are set on purpose: a trace build has to drop -A, -a, -U,
             // the bin format and ___trace_fifo even when the project asks for encryption and DFU.
             rig.trace = true;
             rig.target.profile = Profile("QORC231 INTRAM(32k)");
             rig.project.Settings([](ProjectConfiguration& c) {
                 c.AesKeyText = "{KEY}";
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
             // $(ProjectDir) is expanded to /work/radio/ before the path goes into -W0, which
             // takes the place of -W4:400,400.
             rig.project.Settings([](ProjectConfiguration& c) { c.EmbeddedImage = "$(ProjectDir)boot.bin"; });
         },
         "/opt/qorlan/bin/kyvbind -tB620 -P64 -fflathex,bin -g -m -FFFFF -W0:~/work/radio/boot.bin -R -w0:4B45,# " +
             Versions + " -lsys -ulibcrtkyv.a -oradio.hex -btext:400 " + B620Placements +
             " -bstack:@data.400 -btxth:@data " + B620Definitions + " -d___trace_fifo:ffff " + Objects},
        {"Embedded image of kind 2",
         [](LinkRig& rig) {
             rig.project.Settings([](ProjectConfiguration& c) { c.EmbeddedImage = "/work/boot.bin"; });
             // Kind 2 adds -w4 with the second value, 0x800. The kind 0 case above has no such
             // word.
             rig.target.embeddedImage = {2, 0x800, 0, 0};
         },
         "/opt/qorlan/bin/kyvbind -tB620 -P64 -fflathex,bin -g -m -FFFFF -W0:~/work/boot.bin -R -w0:4B45,# -w4:0800 " +
             Versions + " -lsys -ulibcrtkyv.a -oradio.hex -btext:400 " + B620Placements +
             " -bstack:@data.400 -btxth:@data " + B620Definitions + " -d___trace_fifo:ffff " + Objects},
        {"Fixed-size bootloader, stack by size, XDATA given",
         [](LinkRig& rig) {
             // The sizes turn up in several arguments: -w4:0,0800,0400 and -E800 for the
             // bootloader, and @data.200 for the stack. In -C400,0,FC00 the last value is what
             // remains of 64K above 400: 10000 - 400 = FC00.
             rig.project.Settings([](ProjectConfiguration& c) {
                 c.FixedSizeBootloader = 1;
                 c.BootloaderSize = 0x800;
                 c.ProtectedAreaStart = 0x400;
                 c.StackSize = 0x200;
             });
             // XDATA at 0x42000 is page 4, base 40000 and offset 2000, hence -bdata:2000[40000].
             // Because data no longer follows the code, CODEHIGH is placed after @text instead of
             // @data.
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
        {"Split binary, non-standard signature, library folders",
         [](LinkRig& rig) {
             rig.project.Settings([](ProjectConfiguration& c) {
                 c.OutputFileMode = 4;
                 c.SplitAddress = 0x8000;
                 c.FirmwareSignature = 0x1234;
                 c.LibraryFolders = {"$(ProjectDir)lib/", "../shared\\"};
             });
         },
         "/opt/qorlan/bin/kyvbind -tB620 -P64 -fflathex,bin -B8000 -g -m -FFFFF -W4:400,400 -R -w0:1234,# " + Versions +
             " -L/work/radio/lib -L/work/shared -lsys -ulibcrtkyv.a -oradio.hex -btext:400 " + B620Placements +
             " -bstack:@data.400 -btxth:@data " + B620Definitions + " -d___trace_fifo:ffff " + Objects},
    };
    // A new rig for each case keeps settings from leaking into the next. EXPECT rather than ASSERT
    // lets the remaining cases run after a mismatch, and c.name tells which one failed.
    for (const GoldenCase& c : cases) {
        LinkRig rig;
        c.setUp(rig);
        const BuiltCommand built = Build(rig);
        EXPECT_TRUE(built.command.valid) << c.name;
        EXPECT_EQ(Joined(built.command.argv), c.argv) << c.name;
    }
}

} // namespace
} // namespace qor
