// kyvsim: the simulated target of the tests and of developers without a board (KyvSimLoop.h).
#include "tests/support/kyvsim/KyvSimLoop.h"

int main(int argc, char** argv) {
    return qor::kyvsim::RunKyvSim(argc, argv);
}
