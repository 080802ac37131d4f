// The kyvsim program: a pseudo-terminal whose slave path is printed first ("pty /dev/pts/N"),
// the simulated target behind its master, an optional control socket and transcript, all in one
// single-threaded poll() loop.
#pragma once

namespace qor::kyvsim {

// Exit status 0 after "quit", 1 when the program could not start, 2 on a usage error.
int RunKyvSim(int argc, char** argv);

} // namespace qor::kyvsim
