// Kyvbind, the console linker of Kyv object files and libraries.
#include "linker/Driver.h"

int main(int argc, char** argv) {
    return qor::kyvbind::LinkerMain(argc, argv);
}
