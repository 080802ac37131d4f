// The headers nearly every test file includes, compiled once per test program: GoogleTest alone
// costs more to parse than most test files themselves.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>
