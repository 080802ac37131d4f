// The object text of a relocatable Kyv module: its head, written between the passes (module
// line, areas with their debug lines and public definitions), pass 2's data records, and the
// external references added when the run ends.
#pragma once
#include "asm/base/CStrArray.h"
#include "asm/kyv/front/KyvSourceLocation.h"
#include "asm/object/NumberedNameList.h"
#include "asm/object/PackedLines.h"
#include "asm/object/PublicSymbolList.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qor {

class KyvDiagnosticSink;
class KyvSegments;
class KyvSymbolTable;
struct Asm16Options;
struct KyvModuleSwitches;

// What the object text is made from: the areas and the open one (segments), the flags of the
// symbols its records and public lines name, pass 1's debug records, the run's kind and the
// options as the run sets them; its problems go to reports.
struct KyvObjectSources {
    KyvDiagnosticSink& reports;
    const KyvSegments& segments;
    KyvSymbolTable& symbols;
    const CStrArray& debugRecords;
    const KyvModuleSwitches& switches;
    const Asm16Options& options;
};

class KyvObjectWriter {
public:
    explicit KyvObjectWriter(KyvObjectSources sources) : in_(sources) {}

    // Between the passes: the module head. An absolute assembly keeps its code image instead.
    // The frame is at the location: a public name that is undefined is reported there.
    void WriteHeader(const KyvSourceLocation& at);
    // After pass 2, at the location the frame is at: the external references the data records
    // numbered, counted in the head.
    void Finish(const KyvSourceLocation& at);
    // After pass 2: the head's marks for scaled relocations and for a module linked first.
    void MarkHeader(bool linkFirst);

    // One data word inside an area: a V record, or a T record and its U record, with the
    // relocation its expression needs, for the statement at the location.
    void EmitRecord(const KyvSourceLocation& at, int32_t wordAddress, uint32_t value, const std::string& expressionText,
                    uint32_t flags);
    // The offset and segment words of one far address just written (V records).
    void PairFarAddressRecords();
    // A line of an included program's object text, as it wrote it.
    void AddLine(const std::string& line) { text_.Add(line); }

    // What a run wrote; Clear starts a fresh run.
    void Clear();
    // Writes what the run wrote into the file at the file-system path, each line CR LF ended and
    // the placeholder lines left out; false, with the old file kept, when it cannot be written.
    bool WriteFile(const std::string& path) const;
    const PackedLines& Text() const { return text_; }
    PackedLines& Text() { return text_; }
    NumberedNameList& Externals() { return externals_; }
    const NumberedNameList& Externals() const { return externals_; }
    PublicSymbolList& Publics() { return publics_; }

private:
    void EmitWordV(const KyvSourceLocation& at, int32_t wordAddress, uint32_t value, const std::string& expressionText,
                   uint32_t flags);
    void EmitWordTU(const KyvSourceLocation& at, int32_t wordAddress, uint32_t value, const std::string& expressionText,
                    uint32_t flags);
    // The relocation number of an external name.
    int32_t ExternalNumber(const KyvSourceLocation& at, const std::string& expressionText);
    // The debug records of pass 1 as the object text shows them (KyvObjectDebugLines.cpp).
    std::vector<std::string> RewrittenDebugRecords(const KyvSourceLocation& at);
    void WriteAreaDebugLines(const KyvSourceLocation& at, const std::vector<std::string>& records, int32_t areaIndex);

    KyvObjectSources in_;
    PackedLines text_;
    NumberedNameList externals_;
    PublicSymbolList publics_;
    // A record carries a scaled relocation: the head line says so.
    bool scaledRelocation_ = false;
};

} // namespace qor
