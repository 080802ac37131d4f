// The build output's line for one optimised C file: written with the size before the passes
// run, then replaced by the same line with the new size and the change in percent.
#pragma once
#include <string>

namespace qor {

// "Optimizing FILE size= N"; the file is quoted when it holds a blank.
std::string SizeLineBefore(const std::string& file, int originalSize);
// The line above with " new size= M [ P% ]" (P truncated toward zero, "+" for growth, "EMUL "
// before it for a target that emulates LXS/STXS); without the bracket when originalSize is 0.
std::string SizeLineAfter(const std::string& file, int originalSize, int newSize, bool emulateLxs);

} // namespace qor
