// The meaning check of a text before and after a transformation.
#include "tests/optimiser/support/MeaningCheck.h"

namespace qor::test {

namespace {

// The register interfaces the texts call: "LCALL _f$R0R1$R4R5" names _f's.
void AddRegisterCallees(const TextUnit& unit, std::map<std::string, std::string>& callees) {
    for (const TextFunction& function : unit.functions)
        for (const std::string& line : function.lines) {
            // ReadTextUnit has already turned tabs into blanks and removed comments and trailing
            // blanks, so one search pattern is enough and the rest of the line is the callee's
            // name.
            const size_t call = line.find("LCALL ");
            if (call == std::string::npos)
                continue;
            const std::string name = line.substr(call + 6);
            const size_t first = name.find('$');
            // Two '$' signs mark a register interface: "_f$R0R1$R4R5" has them at 2 and 7 and is
            // stored under "_f". emplace keeps an entry that is already there.
            if (first != std::string::npos && name.find('$', first + 1) != std::string::npos)
                callees.emplace(name.substr(0, first), name);
        }
}

} // namespace

MeaningReport CompareMeaning(const std::vector<std::string>& before, const std::vector<std::string>& after,
                             const MeaningSettings& settings) {
    MeaningReport report;
    const TextUnit first = ReadTextUnit(before);
    const TextUnit second = ReadTextUnit(after);
    SymbolSpace space;
    // A call the transformation turned into a register-interface call goes to the same callee.
    RunSettings common = settings.run;
    // The caller's entries come first, then those of the before text, then those of the after
    // text; for a name found twice the earliest wins.
    AddRegisterCallees(first, common.registerCallees);
    AddRegisterCallees(second, common.registerCallees);
    for (const TextFunction& function : first.functions) {
        ++report.functions;
        const TextFunction* optimised = FindFunction(second, function.name);
        if (!optimised) {
            report.differences.push_back(function.name + ": missing from the output");
            continue;
        }
        // A fresh copy for each function keeps one function's pointer parameters from reaching the
        // next.
        RunSettings run = common;
        if (const auto pointers = settings.pointerParameters.find(function.name);
            pointers != settings.pointerParameters.end())
            run.pointerParameters = pointers->second;
        std::string unrunnable;
        bool ran = false;
        for (int seed = 1; seed <= settings.seeds; ++seed) {
            const RunRecord was = RunFunction(function, first, space, run, static_cast<uint64_t>(seed));
            // Without a finished run of the original there is nothing to compare against, so the
            // seed is skipped and the first reason is remembered.
            if (!was.refused.empty() || !was.returned) {
                if (unrunnable.empty())
                    unrunnable = was.refused.empty() ? "does not return within the step limit" : was.refused;
                continue;
            }
            ran = true;
            ++report.runs;
            const RunRecord is = RunFunction(*optimised, second, space, run, static_cast<uint64_t>(seed));
            // One difference per function is enough. If seed 3 is the first to differ, the later
            // seeds are not run and at most three runs are counted.
            if (!(was == is)) {
                report.differences.push_back(function.name + " seed " + std::to_string(seed) + ": before " +
                                             was.Describe() + "; after " + is.Describe());
                break;
            }
        }
        // One runnable seed keeps a function off this list. With seeds at 0 the function is listed
        // with an empty reason.
        if (!ran)
            report.notRunnable.push_back(function.name + ": " + unrunnable);
    }
    return report;
}

} // namespace qor::test
