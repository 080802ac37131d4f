// A real Kyv assembler run over a few lines, and what the tests read of it: the diagnostic
// lines and symbol values; the parts for anything else.
#pragma once
#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/KyvSymbolTable.h"
#include "support/KyvPartsRig.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace qor::test {

struct KyvRun {
    HeadlessBuildEnvironment env;
    ProgramSymbolDirectory directory;
    SequentialReadCache cache;
    std::unique_ptr<KyvPartsRig> rig;

    KyvAssemblerParts& Parts() const { return rig->Parts(); }

    // name decides relocatable (".s") or absolute; folder ends with '/'.
    explicit KyvRun(const std::string& name, const char* chip = "QOR_GENERIC",
                    const std::string& folder = std::string(QOR_FIXTURES_DIR) + "/pre/") {
        env.target.cpu = FindChipClass(chip);
        env.outputFolder = folder;
        env.projectFolder = folder;
        rig = std::make_unique<KyvPartsRig>(env, directory, cache, name);
        Asm16Options& options = Parts().data.options;
        options.sourceFolder = folder;
        options.outputFolder = folder;
        if (std::string(chip) == "QOR_GENERIC")
            rig->UseGenericTarget();
    }
    KyvRun& Lines(std::initializer_list<const char*> lines) {
        AsmSourcefile source;
        for (const char* line : lines)
            source.AddLine(line);
        source.AddLine("\tEND");
        rig->Build(source);
        return *this;
    }
    // Diagnostic lines that contain the text.
    int Count(const std::string& text) const {
        int n = 0;
        for (const std::string_view line : Parts().reporter->Lines())
            if (line.find(text) != std::string::npos)
                ++n;
        return n;
    }
    std::string AllDiagnostics() const {
        std::string all;
        for (const std::string_view line : Parts().reporter->Lines()) {
            all += line;
            all += "\n";
        }
        return all;
    }
    // The value of a defined symbol; -999999 when it is not defined.
    int32_t Value(const std::string& name, uint32_t* flags = nullptr) const {
        uint32_t value = 0;
        if (!Parts().symbolTable->Lookup(KyvSourceLocation{}, name, &value, flags, false, true))
            return -999999;
        return static_cast<int32_t>(value);
    }
};

} // namespace qor::test
