// The optimiser test bench: one compiler-output text optimised in process as the build does
// it, the result checked to assemble clean with the Kyv assembler in compiler-output mode and
// to behave like the input under the meaning check.
#pragma once
#include "tests/optimiser/support/AssemblerCheck.h"

#include <string>
#include <vector>

namespace qor::test {

struct BenchSettings {
    int level = 2;
    bool showOriginalCode = false;
    bool emulateLxs = false;
    bool cxxx = false;
    // The build generates trace code.
    bool trace = false;
};

struct BenchRun {
    std::vector<std::string> output;
    // The optimiser's build-log lines, then the build output's progress lines.
    std::vector<std::string> diagnostics;
    int originalSize = 0;
    int newSize = 0;
};

// Loads and optimises the text; the file name is what reports and the size line show.
BenchRun OptimiseText(const std::string& fileName, const std::vector<std::string>& lines,
                      const BenchSettings& settings);

// Every function of the input run before and after by the meaning check on a chip of the Cxxx
// family or another one: the differences found, and the functions the check cannot run ("name:
// why"), which are only checked to assemble.
struct BehaviourCheck {
    std::vector<std::string> differences;
    std::vector<std::string> notRunnable;
};
BehaviourCheck CompareBehaviour(const std::vector<std::string>& input, const std::vector<std::string>& output,
                                bool cxxx = false);

// The bench's verdict as test expectations: the output assembles clean (for an input that keeps
// deliberate faults, with no message the input does not give) and behaves like the input.
// Functions the interpreter cannot run are listed on standard output.
enum class InputKind { Clean, MayFail };
struct SoundnessSettings {
    InputKind kind = InputKind::Clean;
    std::string chip = "QORA420";
    bool trace = false;
};
void ExpectSound(const std::string& name, const std::vector<std::string>& input, const std::vector<std::string>& output,
                 const SoundnessSettings& settings = {});

} // namespace qor::test
