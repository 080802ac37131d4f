// The end of every command-line program's run: what it printed must have reached standard
// output, or the run fails and says so, since a user who redirected it asked for that text.
#pragma once
#include <string_view>

namespace qor::cli {

// The exit status of a run that ended with `status`, once standard output (the C++ stream and
// C stdio alike) is flushed. When anything written to it did not arrive, the line
// "<program>: cannot write to standard output" goes to standard error and a status below
// `failure` (a success, or an answer such as "a build is needed") becomes `failure`; a higher
// one is kept.
int ExitStatusAfterOutput(std::string_view program, int status, int failure = 1);

} // namespace qor::cli
