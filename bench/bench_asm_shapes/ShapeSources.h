// The generated sources of the shape benchmark: each shape is one way of writing Kyv source on
// which the assembler's cost once grew faster than the source or than GNU as's on the same
// shape. A shape is written at any number of lines, so that the same shape at N and at 4N lines
// shows how the cost grows, and beside it its x86-64 twin for GNU as: the same lines doing the
// same kind of work (labels, calls, global and external names, includes, macros, long jumps).
#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace qor::bench {

struct ShapeSource {
    std::filesystem::path main;
    int64_t lines = 0; // of the main source and of every file it includes
};

struct Shape {
    std::string_view name;
    std::string_view about;
    int64_t defaultLines; // N: the Kyv source of 4N lines assembles in 0.2 to 2 s
    bool compilerOutput;  // the source is assembled as the C compiler's output
    // At 4N: the most of GNU as's time on the twin, and of its peak memory (0: no goal).
    double timeGoal;
    double memoryGoal;
    // Writes the shape's main source (and its include files) of about lines lines into folder.
    ShapeSource (*write)(const std::filesystem::path& folder, int64_t lines);
    // The same for the GNU as twin, into a folder of its own.
    ShapeSource (*writeGas)(const std::filesystem::path& folder, int64_t lines);
};

std::span<const Shape> Shapes();

} // namespace qor::bench
