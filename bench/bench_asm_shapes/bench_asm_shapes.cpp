// Whether the Kyv assembler's cost grows in step with its source, and how it compares with GNU
// as's, on the shapes of source where it once did not: each shape's source is generated at N and
// at 4N lines, with its x86-64 twin for GNU as, and each is assembled in a process of its own
// (the Kyv source through the build's assemble step), the two assemblers' runs alternating. Per
// shape and size it prints both sides' fastest and median times and peak memory and their
// ratios, then how the Kyv time grows from N to 4N (about 4x where the cost is linear), from the
// fastest runs of the two sizes, whose runs alternate too.
//
// The Kyv assembly also writes a listing and fills the debugger's symbol directory, while GNU as
// beside it writes only its object. A third line shows GNU as writing a listing too (-al=FILE),
// with its ratios, as the nearest it has to the same work; the goals stay against the twin that
// writes only the object.
//
// Goals, at 4N: within 3x GNU as's time on the twin, 2x and 1.2x its peak memory for the shapes
// of include files (an assembly pays for an include in step with what it adds); and at most 5x
// the time at N.
//
//   bench_asm_shapes [--quick] [--shape NAME]... [--scale K] [--runs R] [--keep]
//
// --scale multiplies every N (quick mode: 1/50 and one run). A shape whose code outgrows the
// QORC210's code space fails with the assembler's overflow error: labels from --scale 1.1,
// funcs from 1.3, extrn from 1.6 and jumpfix from 2. The relocatable shapes keep their code in
// two areas of 64K words whatever their size: more, smaller areas would hide a cost that grows
// with an area's size. --keep leaves the generated folder (its path is printed) for a look at
// the sources.
//
//   bench_asm_shapes --assemble SOURCE [--compiler-output]
//
// is the child process that assembles one source and exits non-zero when it has errors.
//
//   bench_asm_shapes --write-sources FOLDER [--shape NAME]... [--scale K]
//
// writes each shape's Kyv source (and its include files) at N lines into FOLDER/NAME and
// assembles nothing: the check of the assemblers' outputs assembles them.
#include "ShapeSources.h"

#include "bench/support/BenchHarness.h"
#include "bench/support/ChildRuns.h"
#include "bench/support/KyvChildAssembly.h"
#include "platform/InstallFolders.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using qor::bench::Series;
using qor::bench::Shape;
using qor::bench::ShapeSource;

constexpr const char* Chip = "QORC210";

int Usage() {
    std::cerr << "usage: bench_asm_shapes [--quick] [--shape NAME]... [--scale K] [--runs R] [--keep]\n"
                 "       bench_asm_shapes --write-sources FOLDER [--shape NAME]... [--scale K]\nshapes:\n";
    for (const Shape& shape : qor::bench::Shapes())
        std::cerr << "  " << shape.name << ": " << shape.about << "\n";
    return 2;
}

const Shape* FindShape(std::string_view name) {
    for (const Shape& shape : qor::bench::Shapes())
        if (shape.name == name)
            return &shape;
    return nullptr;
}

constexpr double GrowthGoal = 5;

} // namespace

int main(int argc, char** argv) {
    const qor::bench::BenchOptions options = qor::bench::ReadBenchOptions(argc, argv, 3);
    std::vector<const Shape*> chosen;
    double scale = options.quick ? 0.02 : 1;
    bool keep = false;
    const char* assemble = nullptr;
    const char* writeSources = nullptr;
    bool compilerOutput = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--shape" && i + 1 < argc) {
            const Shape* shape = FindShape(argv[++i]);
            if (!shape) {
                std::cerr << "bench_asm_shapes: unknown shape " << argv[i] << "\n";
                return Usage();
            }
            chosen.push_back(shape);
        } else if (arg == "--scale" && i + 1 < argc) {
            scale = std::atof(argv[++i]);
        } else if (arg == "--keep") {
            keep = true;
        } else if (arg == "--assemble" && i + 1 < argc) {
            assemble = argv[++i];
        } else if (arg == "--write-sources" && i + 1 < argc) {
            writeSources = argv[++i];
        } else if (arg == "--compiler-output") {
            compilerOutput = true;
        } else {
            return Usage();
        }
    }
    if (assemble)
        return qor::bench::AssembleKyvSource(assemble, Chip, compilerOutput);
    if (!(scale > 0)) {
        std::cerr << "bench_asm_shapes: the scale must be positive\n";
        return 2;
    }
    if (chosen.empty())
        for (const Shape& shape : qor::bench::Shapes())
            chosen.push_back(&shape);

    if (writeSources) {
        for (const Shape* shape : chosen) {
            const int64_t n = std::max<int64_t>(2, std::llround(static_cast<double>(shape->defaultLines) * scale));
            const fs::path into = fs::path(writeSources) / shape->name;
            std::error_code error;
            fs::create_directories(into, error);
            // It exits non-zero when a file cannot be written.
            shape->write(into, n);
        }
        return 0;
    }

    const fs::path folder = qor::bench::MakeScratchFolder("bench_asm_shapes");
    if (folder.empty())
        return 1;
    const std::string self = qor::ExecutablePath();

    std::printf("Each shape at N and 4N lines on the %s through the build's assemble step, beside GNU as on\n"
                "its x86-64 twin; every assembly a process of its own, %d run%s of each, alternating.\n",
                Chip, options.runs, options.runs == 1 ? "" : "s");
    qor::bench::Goals goals(options);
    for (const Shape* shape : chosen) {
        const int64_t n = std::max<int64_t>(2, std::llround(static_cast<double>(shape->defaultLines) * scale));
        Series kyv[2], gas[2], gasListing[2];
        // Both sizes' runs alternate, so that a change in the machine's load between the sizes
        // does not pass for growth.
        std::vector<std::function<void()>> sides;
        for (int size = 0; size < 2; ++size) {
            const int64_t lines = size == 0 ? n : 4 * n;
            const std::string tag = std::string(shape->name) + (size == 0 ? "_N" : "_4N");
            std::error_code error;
            fs::create_directories(folder / tag / "kyv", error);
            fs::create_directories(folder / tag / "gas", error);
            const ShapeSource source = shape->write(folder / tag / "kyv", lines);
            const ShapeSource twin = shape->writeGas(folder / tag / "gas", lines);
            std::vector<std::string> kyvArgs = {self, "--assemble", source.main.string()};
            if (shape->compilerOutput)
                kyvArgs.emplace_back("--compiler-output");
            // The twin's include files sit beside it, where GNU as looks only when told.
            const std::vector<std::string> gasArgs = {"as",
                                                      "--64",
                                                      "-I",
                                                      (folder / tag / "gas").string(),
                                                      "-o",
                                                      (folder / tag / "gas" / "out.o").string(),
                                                      twin.main.string()};
            std::vector<std::string> gasListingArgs = gasArgs;
            gasListingArgs.insert(gasListingArgs.end() - 1, "-al=" + (folder / tag / "gas" / "out.lst").string());
            kyv[size].name = "kyv, " + std::to_string(source.lines) + " lines";
            gas[size].name = "GNU as, " + std::to_string(twin.lines) + " lines";
            gasListing[size].name = "GNU as -al, " + std::to_string(twin.lines) + " lines";
            sides.emplace_back([&kyv, size, kyvArgs] { kyv[size].RunProcess(kyvArgs, false); });
            sides.emplace_back([&gas, size, gasArgs] { gas[size].RunProcess(gasArgs, false); });
            sides.emplace_back(
                [&gasListing, size, gasListingArgs] { gasListing[size].RunProcess(gasListingArgs, false); });
        }
        qor::bench::Alternate(options.runs, sides);
        std::printf("%s: %s\n", std::string(shape->name).c_str(), std::string(shape->about).c_str());
        qor::bench::PrintSeriesHeader();
        for (int size = 0; size < 2; ++size) {
            qor::bench::PrintSeries(kyv[size]);
            qor::bench::PrintSeries(gas[size]);
            qor::bench::PrintSeries(gasListing[size]);
            goals.Require(kyv[size].ok, "the Kyv assembly of " + std::string(shape->name));
            goals.Require(gas[size].ok, "GNU as on the twin of " + std::string(shape->name));
            goals.Require(gasListing[size].ok, "GNU as with a listing on the twin of " + std::string(shape->name));
        }
        const double ratio = qor::bench::PrintRatio(kyv[1], gas[1]);
        qor::bench::PrintRatio(kyv[1], gasListing[1]);
        const double growth = kyv[0].Min() > 0 ? kyv[1].Min() / kyv[0].Min() : 0;
        const double gasGrowth = gas[0].Min() > 0 ? gas[1].Min() / gas[0].Min() : 0;
        std::printf("  4N / N: kyv %.2fx the time, %.2fx the memory; GNU as %.2fx the time\n", growth,
                    static_cast<double>(kyv[1].peakKiB) / static_cast<double>(std::max(1L, kyv[0].peakKiB)), gasGrowth);
        goals.AtMost(ratio, shape->timeGoal, std::string(shape->name) + " at 4N against GNU as");
        if (shape->memoryGoal > 0)
            goals.AtMost(static_cast<double>(kyv[1].peakKiB) / static_cast<double>(std::max(1L, gas[1].peakKiB)),
                         shape->memoryGoal, std::string(shape->name) + "'s peak memory at 4N against GNU as's");
        goals.AtMost(growth, GrowthGoal, std::string(shape->name) + " at 4N against its time at N");
    }
    if (keep)
        std::printf("sources kept in %s\n", folder.c_str());
    else
        fs::remove_all(folder);
    return goals.ExitCode();
}
