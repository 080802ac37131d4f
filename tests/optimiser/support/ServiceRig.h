// The optimiser's services over one function built by hand, composed as the optimiser composes
// them but without a file around it: lines given as compiler text, the jump tables as the loader
// keeps them ("START name" before a table's entries).
#pragma once
#include "optimiser/JumpLandingCache.h"
#include "optimiser/JumpTargets.h"
#include "optimiser/LineEdits.h"
#include "optimiser/LineText.h"
#include "optimiser/Liveness.h"
#include "optimiser/OptimModel.h"
#include "optimiser/OptimOptions.h"
#include "optimiser/RegionMap.h"
#include "optimiser/RegisterFacts.h"
#include "optimiser/RegisterFollowing.h"
#include "optimiser/RegisterValueTable.h"

#include <string>
#include <vector>

namespace qor {

struct ServiceRig {
    // Each text is one line ("L1", "\tLI\tR4,1").
    explicit ServiceRig(const std::vector<std::string>& texts, std::vector<std::string> tables = {})
        : dataLines(std::move(tables)) {
        for (const std::string& text : texts) {
            Line line;
            line.text = text;
            NormalizeLine(line.text, false);
            edits.ParseLine(line);
            function.lines.push_back(std::move(line));
        }
    }
    ServiceRig(const ServiceRig&) = delete;
    ServiceRig& operator=(const ServiceRig&) = delete;

    // The index of the first line whose text is the given one (" LI R4,1"); -1 when none is.
    int At(const std::string& text) const {
        for (size_t i = 0; i < function.lines.size(); ++i)
            if (function.lines[i].text == text)
                return static_cast<int>(i);
        return -1;
    }

    Function function;
    Function* current = &function;
    RegisterValueTable values;
    RegisterFacts facts{current, values};
    std::vector<std::string> dataLines;
    std::vector<char> frameBaseLoadsWaiting;
    OptimOptions options;
    JumpLandingCache landings{current};
    RegionMap regions{current, landings};
    JumpTargets jumps{current, regions, facts, dataLines};
    Liveness liveness{current, options, regions, jumps, facts, frameBaseLoadsWaiting};
    LineEdits edits{current, landings, regions};
    RegisterFollowing following{current, options, false, values, facts, regions, jumps, landings, liveness};
};

} // namespace qor
