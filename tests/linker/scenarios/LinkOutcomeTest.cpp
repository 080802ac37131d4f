// What a link leaves behind: a link that fails says why on standard output, exits non-zero and
// leaves no image of this run (nor a stale one of the same name), and every input as it was.
// What a link that exits 0 wrote is shown by the cases under tests/linker/cases/.
#include "tests/linker/support/LinkTestSupport.h"

#include <algorithm>
#include <map>
#include <set>

namespace qor::kyvbind::test {
namespace {

namespace fs = std::filesystem;

// A module at a fixed address whose external nobody defines.
const char* const AbsoluteUndefined = "XH\nH 01 areas 0001 global symbols\nM u.s\nS _none Ref0000\n"
                                      "A vec size 0001 flags 00 org 0010\nV 000020 0000 RW0000\n";

// A plain module nothing refers to.
const char* const Unused = "XH\nH 01 areas 0001 global symbols\nM n.s\nA text size 0001 flags 00\n"
                           "S _unused Def0000\nV 000000 1234\n";

// A boot module with one more data line.
std::string BootWithData(const std::string& dataLine) {
    return "XH\nH 01 areas 0001 global symbols\nM b.s\nA text size 0002 flags 00\nS __boot_entry Def0000\n"
           "V 000000 1111\n" +
           dataLine + "\n";
}

// A boot module referring to "_far" (see Far); the text of its one fixup line is spliced in.
std::string BootWith(const std::string& fixupLine) {
    return "XH\nH 01 areas 0002 global symbols\nM b.s\nS _far Ref0000\nA text size 0002 flags 00\n"
           "S __boot_entry Def0000\nV 000000 1111\n" +
           fixupLine + "\n";
}
const char* const Far = "XH\nH 01 areas 0001 global symbols\nM f.s\nA far size 0001 flags 00\nS _far Def0000\n"
                        "V 000000 4444\n";

std::map<std::string, std::string> Contents(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), dir).string()] = ReadFileBytes(entry.path());
    return files;
}

struct FailedLink {
    const char* what;
    std::vector<std::pair<std::string, std::string>> inputs; // file name, text
    std::vector<std::string> arguments;
    std::string output; // a line standard output must hold
};

// Each link fails: non-zero exit, its reason on standard output, every input as it was, and no
// file but its log added, although an earlier run left images of the same names.
TEST(LinkOutcome, FailedLinksLeaveNoImage) {
    const std::string usable = BootWithData("V 000002 2222");
    const FailedLink cases[] = {
        {"map named like the object",
         {{"m.o", usable}},
         {"-r", "-f", "bin", "-o", "x.hex", "-m", "m.o"},
         "Can't create m.o: it would overwrite an object or library\n"},
        {"dependency file named like a library",
         {{"m.o", usable}, {"lib.a", Unused}},
         {"-r", "-f", "bin", "-o", "x.hex", "-R", "lib.a", "m.o"},
         "Can't create lib.a: it would overwrite an object or library\n"},
        {"debug file named like an input",
         {{"m.txt", usable}},
         {"-r", "-f", "bin", "-o", "x.hex", "-g", "m.txt", "m.txt"},
         "Can't create m.txt: it would overwrite an input of this link\n"},
        {"map over an input",
         {{"m.txt", usable}},
         {"-r", "-f", "bin", "-o", "x.hex", "-m", "./m.txt", "m.txt"},
         "Can't create ./m.txt: it would overwrite an input of this link\n"},
        {"nothing bound",
         {{"n.o", Unused}},
         {"-r", "-f", "bin", "-o", "x.hex", "n.o"},
         "Error: No module linked: nothing refers to a module of the files named\n"},
        {"no files at all",
         {},
         {"-r", "-o", "x.hex"},
         "Error: No module linked: nothing refers to a module of the files named\n"},
        {"absolute module with an undefined external",
         {{"u.o", AbsoluteUndefined}},
         {"-r", "-f", "bin", "-o", "x.hex", "u.o"},
         "The following 1 symbols are undefined:\n_none\n"},
        {"invalid fixup scale",
         {{"b.o", BootWith("V 000002 0000 RW0000 *9")}, {"f.o", Far}},
         {"-r", "-f", "bin", "-b", "far:12345", "-o", "x.hex", "b.o", "f.o"},
         "b.o[8]: eInvalidToken Invalid Fixup Scale *9\n"},
        {"invalid scale in a U line",
         {{"b.o", "XH\nH 01 areas 0000 global symbols\nM b.s\nA text size 0002 flags 00\n"
                  "S __boot_entry Def0000\nT 00 00 00 00\nU 00 00 00 00 17 02 00 00 *X\n"}},
         {"-r", "-f", "bin", "-o", "x.hex", "b.o"},
         "b.o[7]: eInvalidToken Invalid Fixup Scale *X\n"},
        {"non-hex data value",
         {{"b.o", BootWithData("V 000002 12G4")}},
         {"-r", "-f", "bin", "-o", "x.hex", "b.o"},
         "b.o[7]: eInvalidToken Invalid hex field 12G4 in V 000002 12G4\n"},
        {"non-hex fixup index",
         {{"b.o", BootWith("V 000002 0000 RW00X1")}, {"f.o", Far}},
         {"-r", "-f", "bin", "-b", "far:12345", "-o", "x.hex", "b.o", "f.o"},
         "b.o[8]: eInvalidToken Invalid hex field 00X1 in V 000002 0000 RW00X1\n"},
        {"non-hex area count",
         {{"b.o", "XH\nH GG areas 0000 global symbols\nM b.s\n"}},
         {"-r", "-o", "x.hex", "b.o"},
         "b.o[2]: eInvalidToken Invalid hex field GG in H GG areas 0000 global symbols\n"},
        {"map that cannot be written",
         {{"m.o", usable}},
         {"-r", "-f", "bin", "-o", "x.hex", "-m", "no/x.mp", "m.o"},
         "Can't create no/x.mp\n"},
        {"debug file that cannot be written",
         {{"m.o", usable}},
         {"-r", "-f", "bin", "-o", "x.hex", "-g", "no/x.dbg", "m.o"},
         "Can't create no/x.dbg\n"},
        {"dependency file that cannot be written",
         {{"m.o", usable}},
         {"-r", "-f", "bin", "-o", "x.hex", "-R", "no/x.dep", "m.o"},
         "Can't create no/x.dep\n"},
        {"missing input",
         {{"m.o", usable}},
         {"-r", "-f", "bin", "-o", "x.hex", "m.o", "gone.o"},
         "Unable to open gone.o\n"},
        {"missing library",
         {{"m.o", usable}},
         {"-r", "-f", "bin", "-o", "x.hex", "-lgone", "m.o"},
         "Unable to open libgone.a\n"},
        {"odd DFU fragment size",
         {{"m.o", usable}},
         {"-r", "-f", "bin", "-U", "41,1,2,3,0", "-o", "x.hex", "m.o"},
         "Invalid DFU Spec: 41,1,2,3,0\n"},
        {"DFU fragment no larger than its header",
         {{"m.o", usable}},
         {"-r", "-f", "bin", "-U", "C,1,2,3,0", "-o", "x.hex", "m.o"},
         "Invalid DFU Spec: C,1,2,3,0\n"},
    };
    const auto root = ScratchDir();
    int number = 0;
    for (const FailedLink& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = root / std::to_string(number++);
        fs::create_directories(dir);
        for (const auto& [name, text] : c.inputs)
            WriteText(dir / name, text);
        std::set<std::string> inputs;
        for (const auto& input : c.inputs)
            inputs.insert(input.first);
        // The image an earlier link of the same name left behind; a link that never got past
        // its options has not started and removes nothing.
        const bool parsed = c.output.rfind("Invalid", 0) != 0;
        const bool binary = std::find(c.arguments.begin(), c.arguments.end(), "bin") != c.arguments.end();
        if (parsed)
            WriteText(dir / (binary ? "x.bin" : "x.hex"), "earlier");
        const auto before = Contents(dir);
        const LinkRun run = RunKyvbind(dir, c.arguments);
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.out.find(c.output), std::string::npos) << run.out;
        auto after = Contents(dir);
        after.erase("x.link");
        for (const auto& [name, text] : before) {
            if (inputs.count(name) != 0) {
                EXPECT_EQ(after[name], text) << name << " changed";
                after.erase(name);
            }
        }
        for (const auto& [name, text] : after)
            ADD_FAILURE() << name << " left behind";
    }
}

// An image of the link's name from an earlier run is removed when this link fails, and one
// that succeeds replaces it.
TEST(LinkOutcome, EarlierImageGoesWhenTheLinkFails) {
    const auto dir = ScratchDir();
    WriteText(dir / "b.o", BootWithData("V 000002 2222"));
    ASSERT_EQ(RunKyvbind(dir, {"-r", "-f", "bin,flathex", "-o", "p.hex", "b.o"}).status, 0);
    ASSERT_TRUE(fs::exists(dir / "p.bin"));
    const LinkRun failed = RunKyvbind(dir, {"-r", "-f", "bin,flathex", "-o", "p.hex", "b.o", "gone.o"});
    EXPECT_NE(failed.status, 0);
    EXPECT_FALSE(fs::exists(dir / "p.bin"));
    EXPECT_FALSE(fs::exists(dir / "p.hex"));
    EXPECT_NE(ReadFileBytes(dir / "p.link").find("] Removed p.bin: the link failed\r\n"), std::string::npos);
}

} // namespace
} // namespace qor::kyvbind::test
