/*
 * Reads an INI file line by line into a KyvSimScenario. Each line loses its comment and outer
 * blanks, then either changes the current section or is split into a key and a value that the
 * section interprets. Target options are stored as typed fields, where a later line replaces an
 * earlier one; memory, register and device lines become control command texts, appended in file
 * order. The first line that can't be taken ends the load, and what earlier lines stored stays in
 * the scenario.
 */
#include "tests/support/kyvsim/KyvSimScenario.h"

#include "common/TextHelpers.h"

#include <cstdlib>
#include <fstream>

namespace qor::kyvsim {
namespace {

// A scenario is a few dozen lines; a wrong path to something huge is refused.
constexpr size_t MaxLines = 100000;

std::string Trim(const std::string& text) {
    size_t start = text.find_first_not_of(" \t\r");
    if (start == std::string::npos)
        return {};
    size_t end = text.find_last_not_of(" \t\r");
    return text.substr(start, end - start + 1);
}

// Leaves value untouched when the word is neither a yes nor a no, so the caller can tell bad text
// from a real false.
bool YesNo(const std::string& text, bool& value) {
    if (StrEqualNoCase(text, "yes") || text == "1" || StrEqualNoCase(text, "true") || StrEqualNoCase(text, "auto"))
        value = true;
    else if (StrEqualNoCase(text, "no") || text == "0" || StrEqualNoCase(text, "false") || StrEqualNoCase(text, "off"))
        value = false;
    else
        return false;
    return true;
}

} // namespace

bool LoadScenario(const std::string& path, KyvSimScenario& scenario, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot read the scenario";
        return false;
    }
    std::string section, line;
    size_t number = 0;
    auto fail = [&](const std::string& reason) {
        error = path + "(" + std::to_string(number) + "): " + reason;
        return false;
    };
    while (std::getline(in, line)) {
        // Counted before blank and comment lines are skipped, so the number in an error is the
        // line's place in the file.
        if (++number > MaxLines)
            return fail("too many lines for a scenario");
        // With no semicolon, find gives npos and substr keeps the whole line. A semicolon cuts the
        // line wherever it stands, even inside a value.
        std::string text = Trim(line.substr(0, line.find(';')));
        if (text.empty())
            continue;
        if (text.front() == '[') {
            if (text.back() != ']')
                return fail("a section name ends with ']'");
            section = Trim(text.substr(1, text.size() - 2));
            continue;
        }
        // The first equals sign splits the line, so a value may hold further ones.
        size_t equals = text.find('=');
        if (equals == std::string::npos)
            return fail("expected KEY=VALUE");
        std::string key = Trim(text.substr(0, equals)), value = Trim(text.substr(equals + 1));
        if (StrEqualNoCase(section, "target")) {
            bool flag = false;
            if (StrEqualNoCase(key, "chip")) {
                scenario.chip = value;
            } else if (StrEqualNoCase(key, "word-flash") && YesNo(value, flag)) {
                scenario.wordFlash = flag;
            } else if (StrEqualNoCase(key, "cache")) {
                scenario.cache = value;
            } else if (StrEqualNoCase(key, "line-rate") && YesNo(value, flag)) {
                scenario.pace = flag;
            } else if (StrEqualNoCase(key, "latency")) {
                char* end = nullptr;
                double ms = std::strtod(value.c_str(), &end);
                // An empty value needs its own test, because strtod then stops at the terminating
                // zero as it does after a good number. Text after the number, as in "2ms", is
                // refused.
                if (value.empty() || *end != 0 || ms < 0)
                    return fail("latency is a number of milliseconds");
                scenario.latency = ms;
            } else {
                // Also reached by a known yes/no key whose value YesNo refused.
                return fail("cannot take " + key + "=" + value + " in [target]");
            }
        } else if (StrEqualNoCase(section, "memory") || StrEqualNoCase(section, "io") ||
                   StrEqualNoCase(section, "iram") || StrEqualNoCase(section, "fuse") ||
                   StrEqualNoCase(section, "dsp") || StrEqualNoCase(section, "reg") ||
                   StrEqualNoCase(section, "wyx-status") || StrEqualNoCase(section, "wyx-break")) {
            // The section name becomes the verb in lower case: "10=1234" under [IO] gives "set-io
            // 10 1234".
            std::string verb = StrEqualNoCase(section, "memory") ? "set-mem" : "set-" + AsciiUpperCopy(section);
            for (char& c : verb)
                c = AsciiToLower(c);
            scenario.preloads.push_back(verb + " " + key + " " + value);
        } else if (StrEqualNoCase(section, "qspi") || StrEqualNoCase(section, "spi")) {
            std::string verb = StrEqualNoCase(section, "qspi") ? "qspi" : "spi";
            scenario.preloads.push_back(verb + " " + key + " " + value);
        } else if (StrEqualNoCase(section, "faults")) {
            scenario.faults.push_back(value);
        } else {
            return fail("unknown section [" + section + "]");
        }
    }
    return true;
}

} // namespace qor::kyvsim
