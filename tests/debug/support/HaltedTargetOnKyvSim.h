// A halted Kyv core of a given chip on the simulated target, with the target access of a debug
// session bound to the chip: what the target-access and Wyx tests start from.
#pragma once
#include "common/TargetProfile.h"
#include "debug/link/MSComm.h"
#include "debug/target/TargetAccess.h"
#include "tests/debug/support/LinkOnKyvSim.h"
#include "tests/support/ParsedProfile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qor::test {

// `chip` is a profile text; `extra` goes to kyvsim after its chip.
struct HaltedTarget {
    LinkOnKyvSim sim;
    std::unique_ptr<TargetAccess> access;
    bool ok = false;

    explicit HaltedTarget(const std::string& chip, std::vector<std::string> extra = {}) {
        TargetProfile bound = Profile(chip);
        std::vector<std::string> arguments = {"--chip", chip};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        std::string error;
        ok = sim.Start(arguments, TargetLinkTraits{}, error);
        EXPECT_TRUE(ok) << error;
        if (!ok)
            return;
        sim.Link().UseProfile(bound);
        access = std::make_unique<TargetAccess>(sim.Link());
        access->BindChip(bound);
        access->SetRunState(ITargetAccess::RunStateHalted);
    }
    std::string Ask(const std::string& command) { return sim.Control().Ask(command); }
    std::string Dump(const std::string& what) { return Ask("dump " + what); }
    TargetAccess& Access() { return *access; }
    MSComm& Link() { return sim.Link(); }
};

} // namespace qor::test
