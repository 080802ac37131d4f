// "qortool expr FORMULA [NAME=VALUE...]": compiles a formula of the numeric expression
// language and evaluates it, both as a tree and in its flat form, with the given variables.
#include "Commands.h"
#include "common/Expression.h"
#include "common/TextHelpers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qor::tool {
namespace {

// Parses the NAME=VALUE arguments, compiles the formula into buffers on the stack and evaluates it
// twice, so that the tree and the flat form check each other. The context only points at the
// names, the buffers and the two callbacks, so these must stay in place until the flat form has
// been made. The exit status is 2 for bad arguments and 1 for a formula that does not compile, a
// NaN result or two results that differ.
int CompareUpper(const char* name, const char* text) {
    for (; *name && *text; ++name, ++text) {
        if (AsciiToUpper(*name) != *text)
            return 1;
    }
    // Returns 0 for equal, as strcmp does. The loop stops at the shorter text, so "AB" against
    // "ABC" is told apart only here.
    return *name != *text;
}

void PrintError(ExContext*, const char* message) {
    std::fprintf(stderr, "qortool: %s\n", message);
}

} // namespace

int CmdExpr(const Args& args) {
    if (args.empty()) {
        std::fprintf(stderr, "usage: qortool expr FORMULA [NAME=VALUE...]\n");
        return 2;
    }
    std::vector<std::string> names;
    std::vector<double> values;
    for (std::size_t i = 1; i < args.size(); ++i) {
        auto eq = args[i].find('=');
        char* end = nullptr;
        double v = eq == std::string::npos ? 0.0 : std::strtod(args[i].c_str() + eq + 1, &end);
        // The null test guards the read of *end. Text left after the number is refused: X=1.5k
        // stops at the k.
        if (eq == std::string::npos || eq == 0 || end == nullptr || *end != '\0') {
            std::fprintf(stderr, "qortool: variables are given as NAME=VALUE\n");
            return 2;
        }
        names.push_back(args[i].substr(0, eq));
        values.push_back(v);
    }
    std::vector<const char*> namePointers;
    // Pointers are taken only once the list is complete, since a growing vector may move its
    // strings.
    for (const std::string& n : names)
        namePointers.push_back(n.c_str());
    namePointers.resize(64, nullptr);

    unsigned char code[4096];
    double constants[254];
    const unsigned char* roots[32];
    ExContext context{};
    context.code = code;
    context.codeSize = sizeof code;
    context.constants = constants;
    context.constantCapacity = 254;
    context.source = args[0].c_str();
    context.errorCallback = PrintError;
    context.names = namePointers.data();
    context.compareNames = CompareUpper;
    context.nameCapacity = 64;
    context.nameCount = static_cast<int>(names.size());
    context.roots = roots;
    context.rootCapacity = 32;
    if (!ExParse(&context))
        return 1;
    // Names that the parse added to the count start at 0.
    values.resize(static_cast<std::size_t>(context.nameCount), 0.0);
    // Each evaluation gets its own copy through a writable pointer, so both start from the same
    // values.
    std::vector<double> treeVariables = values;
    double tree = ExEvaluateEx(&context, treeVariables.data());

    unsigned char flat[4096];
    int flatLength = ExFlattenAll(&context, flat, sizeof flat);
    std::printf("%s = %.15g\n", args[0].c_str(), tree);
    if (flatLength > 0) {
        std::vector<double> flatVariables = values;
        double flatValue = ExEvaluate(flat, flatLength, flatVariables.data(), static_cast<int>(flatVariables.size()));
        // NaN never equals itself, so two NaN results are matched explicitly; other values must
        // agree exactly.
        bool same = (std::isnan(flatValue) && std::isnan(tree)) || flatValue == tree;
        std::printf("flat form: %d bytes, %.15g%s\n", flatLength, flatValue, same ? "" : " (differs!)");
        if (!same)
            return 1;
    }
    return std::isnan(tree) ? 1 : 0;
}

} // namespace qor::tool
