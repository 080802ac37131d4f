// The shared library qorlan_exports must export the regular-expression classes and the
// expression functions, and nothing else: every other name of the common library is internal.
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The test program lives in <build>/tests/common; the library in <build>/common.
fs::path exportsLibrary() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    return self.parent_path().parent_path().parent_path() / "common" / "libqorlan_exports.so";
}

TEST(RegExpExports, OnlyTheExportedClassesAndFunctions) {
    const fs::path library = exportsLibrary();
    ASSERT_TRUE(fs::exists(library)) << library;
    qor::test::ProgramRequest request;
    request.argv = {"nm", "-D", "--defined-only", "-C", library.string()};
    const qor::test::ProgramResult nm = qor::test::RunProgram(request);
    ASSERT_EQ(nm.exitStatus, 0) << nm.errors;
    const std::string& listing = nm.output;

    const std::regex allowed(
        "(((typeinfo|typeinfo name|vtable) for )?qor::(rxString|RegExp|RegExpProgram|RegExpResult)(::.*)?)"
        "|(Ex[A-Z][A-Za-z0-9_]*)"
        "|(_init|_fini|_edata|_end|__bss_start)");
    std::istringstream lines(listing);
    std::string line;
    std::vector<std::string> names;
    while (std::getline(lines, line)) {
        // "<address> <type> <name>"; the demangled name may hold blanks.
        size_t typeAt = line.find(' ');
        size_t nameAt = typeAt == std::string::npos ? std::string::npos : line.find(' ', typeAt + 1);
        if (nameAt == std::string::npos)
            continue;
        std::string name = line.substr(nameAt + 1);
        names.push_back(name);
        EXPECT_TRUE(std::regex_match(name, allowed)) << "unexpected export: " << line;
    }
    for (const char* expected : {"qor::RegExp::Compile(", "qor::RegExpResult::Evaluate(", "qor::rxString::FbmInstr(",
                                 "qor::RegExpProgram::setMust("}) {
        bool found = false;
        for (const std::string& name : names)
            found = found || name.rfind(expected, 0) == 0;
        EXPECT_TRUE(found) << "not exported: " << expected;
    }
}

} // namespace
