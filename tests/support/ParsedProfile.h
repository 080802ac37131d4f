// A target profile from its text, failing the test when the text does not parse.
#pragma once
#include "common/TargetProfile.h"

#include <gtest/gtest.h>

#include <string>

namespace qor::test {

inline TargetProfile Profile(const std::string& text) {
    TargetProfile profile;
    EXPECT_FALSE(ParseTargetProfile(profile, text).has_value()) << text;
    return profile;
}

} // namespace qor::test
