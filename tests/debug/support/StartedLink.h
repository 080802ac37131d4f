// A link made on the simulated target for its own start-up to open (as port PortNumber), and the
// hex words of a kyvsim control answer as numbers.
#pragma once
#include "debug/link/MSComm.h"
#include "tests/debug/support/LinkOnKyvSim.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace qor::test {

inline std::vector<uint32_t> Numbers(const std::string& answer) {
    std::istringstream in(answer);
    std::vector<uint32_t> values;
    for (std::string word; in >> word;)
        values.push_back(static_cast<uint32_t>(std::stoul(word, nullptr, 16)));
    return values;
}

struct Started {
    LinkOnKyvSim target;
    bool ok = false;
    explicit Started(const std::vector<std::string>& arguments) {
        std::string error;
        ok = target.StartTarget(arguments, error);
        EXPECT_TRUE(ok) << error;
    }
    MSComm& Link() { return target.Link(); }
};

} // namespace qor::test
