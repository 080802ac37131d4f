// Kyvbind, the console linker of Kyv object files and libraries.
#include "cli/StandardOutput.h"
#include "linker/Driver.h"

int main(int argc, char** argv) {
    return qor::cli::ExitStatusAfterOutput("kyvbind", qor::kyvbind::LinkerMain(argc, argv));
}
