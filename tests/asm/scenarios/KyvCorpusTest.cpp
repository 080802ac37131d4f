// The corpus of Kyv sources under corpus/ assembled as the build's assemble step does: the
// listing and object of each must equal its golden files byte for byte, and no source may
// give a phase error (pass 2 emitting other sizes than pass 1 counted). With the environment
// variable QOR_UPDATE_GOLDEN set, the test writes the goldens instead of comparing them.
#include "asm/AssembleFile.h"
#include "asm/HeadlessBuildEnvironment.h"
#include "asm/object/ProgramSymbolDirectory.h"
#include "common/ChipClasses.h"
#include "common/SequentialFiles.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qor::test {
namespace {

namespace fs = std::filesystem;

struct CorpusSource {
    const char* file;
    const char* chip;
};

constexpr CorpusSource Corpus[] = {
    {"forms_a.asm", "QORA420"},
    {"forms_b.asm", "QORB620"},
    {"forms_c.asm", "QORC210"},
    {"forms_c_reloc.s", "QORC210"},
    {"directives.asm", "QORC210"},
    {"preproc.asm", "QORC210"},
    {"reloc.s", "QORC210"},
    // ALIGN as the last code statement before a segment switch, a backward ORG and the end.
    {"align_segment.asm", "QORC210"},
    {"align_org.asm", "QORC210"},
    {"align_end.asm", "QORC210"},
};

fs::path CorpusFolder() {
    return fs::path(QOR_FIXTURES_DIR).parent_path() / "corpus";
}

class KyvCorpus : public ::testing::TestWithParam<CorpusSource> {};

TEST_P(KyvCorpus, MatchesItsGoldenFilesWithoutPhaseError) {
    const CorpusSource& source = GetParam();
    const fs::path work = fs::path(ScratchFolder(std::string("kyv_corpus/") + source.file)).parent_path();
    // Assembled in a copy: CEXPORTFILE writes beside the source.
    for (const auto& entry : fs::directory_iterator(CorpusFolder())) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && extension != ".lis" && extension != ".o")
            fs::copy_file(entry.path(), work / entry.path().filename());
    }

    HeadlessBuildEnvironment env;
    env.target.cpu = FindChipClass(source.chip);
    env.outputFolder = work.string() + "/";
    env.projectFolder = work.string() + "/";
    ProgramSymbolDirectory directory;
    SequentialReadCache cache;
    AssembleRequest request;
    request.sourcePath = (work / source.file).string();
    request.settings.target = env.target;
    DiagnosticLines log;
    bool failed = false;
    const AssembleOutcome outcome = AssembleFile(env, directory, cache, request, log, failed);
    ASSERT_TRUE(outcome.sourceRead);
    for (std::string_view line : log)
        EXPECT_EQ(line.find("Phase error"), std::string_view::npos) << line;

    const std::string stem = fs::path(source.file).stem().string();
    const std::string listing = ReadFileBytes(outcome.listingPath);
    const std::string object = ReadFileBytes(outcome.objectPath);
    const fs::path goldenListing = CorpusFolder() / (stem + ".lis");
    const fs::path goldenObject = CorpusFolder() / (stem + ".o");
    if (std::getenv("QOR_UPDATE_GOLDEN")) {
        std::ofstream(goldenListing, std::ios::binary) << listing;
        std::ofstream(goldenObject, std::ios::binary) << object;
        return;
    }
    EXPECT_EQ(listing, ReadFileBytes(goldenListing)) << source.file;
    EXPECT_EQ(object, ReadFileBytes(goldenObject)) << source.file;
}

INSTANTIATE_TEST_SUITE_P(Sources, KyvCorpus, ::testing::ValuesIn(Corpus),
                         [](const ::testing::TestParamInfo<CorpusSource>& info) {
                             std::string name = fs::path(info.param.file).stem().string();
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

} // namespace
} // namespace qor::test
