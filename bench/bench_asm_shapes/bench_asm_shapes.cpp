// Whether the Kyv assembler's cost grows in step with its source on the shapes where it once
// grew faster: each shape's source is generated at N and at 4N lines and assembled through the
// build's assemble step, each assembly in a process of its own, several times. Per shape it
// prints the lines, the fastest run's time and the largest peak memory at both sizes, and the
// ratios of the 4N figures to the N ones: about 4x where the cost is linear.
//
//   bench_asm_shapes [--shape NAME]... [--scale K] [--runs R] [--keep]
//
// --scale multiplies every N. A shape whose code outgrows the QORC210's code space fails with
// the assembler's overflow error: labels from --scale 1.1, funcs from 1.3, extrn from 1.6 and
// jumpfix from 2. The relocatable shapes keep their code in two areas of 64K words whatever
// their size: more, smaller areas would hide a cost that grows with an area's size. --keep
// leaves the generated folder (its path is printed) for a look at the sources.
//
//   bench_asm_shapes --assemble SOURCE [--compiler-output]
//
// is the child process that assembles one source and exits non-zero when it has errors.
#include "ShapeSources.h"

#include "bench/support/ChildRuns.h"
#include "bench/support/KyvChildAssembly.h"
#include "platform/InstallFolders.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using qor::bench::RunFigures;
using qor::bench::Shape;
using qor::bench::ShapeSource;

constexpr const char* Chip = "QORC210";

int Usage() {
    std::cerr << "usage: bench_asm_shapes [--shape NAME]... [--scale K] [--runs R] [--keep]\nshapes:\n";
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

RunFigures Assemble(const std::string& self, const ShapeSource& source, bool compilerOutput, int runs) {
    std::vector<std::string> args = {self, "--assemble", source.main.string()};
    if (compilerOutput)
        args.emplace_back("--compiler-output");
    RunFigures figures;
    for (int run = 0; run < runs; ++run)
        qor::bench::RunOnce(args, figures, run == 0);
    return figures;
}

double MiB(long kib) {
    return static_cast<double>(kib) / 1024.0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<const Shape*> chosen;
    double scale = 1;
    int runs = 3;
    bool keep = false;
    const char* assemble = nullptr;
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
        } else if (arg == "--runs" && i + 1 < argc) {
            runs = std::atoi(argv[++i]);
        } else if (arg == "--keep") {
            keep = true;
        } else if (arg == "--assemble" && i + 1 < argc) {
            assemble = argv[++i];
        } else if (arg == "--compiler-output") {
            compilerOutput = true;
        } else {
            return Usage();
        }
    }
    if (assemble)
        return qor::bench::AssembleKyvSource(assemble, Chip, compilerOutput);
    if (!(scale > 0) || runs <= 0) {
        std::cerr << "bench_asm_shapes: the scale and the number of runs must be positive\n";
        return 2;
    }
    if (chosen.empty())
        for (const Shape& shape : qor::bench::Shapes())
            chosen.push_back(&shape);

    const fs::path folder = qor::bench::MakeScratchFolder("bench_asm_shapes");
    if (folder.empty())
        return 1;
    const std::string self = qor::ExecutablePath();

    std::printf("Each shape's source is generated at N and at 4N lines and assembled on the %s through the build's\n"
                "assemble step, in a process of its own, %d time%s: the fastest run's time, the largest peak memory.\n"
                "The ratios are the 4N figure over the N one: about 4x where the cost grows linearly with the\n"
                "source. Memory's ratio stays below that, as every process holds a few MiB before it reads a line.\n",
                Chip, runs, runs == 1 ? "" : "s");
    std::printf("%-9s %29s  %29s  %15s\n", "", "at N", "at 4N", "4N / N");
    std::printf("%-9s %9s %8s %10s  %9s %8s %10s  %7s %7s\n", "shape", "lines", "time", "memory", "lines", "time",
                "memory", "time", "memory");
    bool ok = true;
    for (const Shape* shape : chosen) {
        const int64_t n = std::max<int64_t>(1, std::llround(static_cast<double>(shape->defaultLines) * scale));
        RunFigures figures[2];
        ShapeSource sources[2];
        for (int size = 0; size < 2; ++size) {
            const fs::path sourceFolder = folder / (std::string(shape->name) + (size == 0 ? "_N" : "_4N"));
            std::error_code error;
            fs::create_directories(sourceFolder, error);
            sources[size] = shape->write(sourceFolder, size == 0 ? n : 4 * n);
            figures[size] = Assemble(self, sources[size], shape->compilerOutput, runs);
        }
        const bool shapeOk = figures[0].ok && figures[1].ok;
        ok = ok && shapeOk;
        std::printf("%-9s %9lld %7.3fs %6.1f MiB  %9lld %7.3fs %6.1f MiB  %6.2fx %6.2fx%s\n",
                    std::string(shape->name).c_str(), static_cast<long long>(sources[0].lines), figures[0].seconds,
                    MiB(figures[0].peakKiB), static_cast<long long>(sources[1].lines), figures[1].seconds,
                    MiB(figures[1].peakKiB), figures[1].seconds / std::max(figures[0].seconds, 1e-9),
                    static_cast<double>(figures[1].peakKiB) / static_cast<double>(std::max(1L, figures[0].peakKiB)),
                    shapeOk ? "" : " (FAILED)");
        std::fflush(stdout);
    }
    std::printf("shapes:\n");
    for (const Shape* shape : chosen)
        std::printf("  %-9s %s\n", std::string(shape->name).c_str(), std::string(shape->about).c_str());
    if (keep)
        std::printf("sources kept in %s\n", folder.c_str());
    else
        fs::remove_all(folder);
    return ok ? 0 : 1;
}
