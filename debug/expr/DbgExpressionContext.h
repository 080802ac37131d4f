// What evaluating a debugger expression needs of the debugger: the debug information and the
// source position that scopes names, the target to read values from, the map for pointer
// targets, and the Wyx programs loaded into the cores. DbgExpression::Context is the abstract
// side the evaluator calls; DbgExpressionContext implements it over a target and also formats
// values for the watch list, the memory view and the hover tip.
#pragma once
#include "debug/expr/DbgExpression.h"
#include "debug/info/DebugInfo.h"
#include "debug/target/ITargetAccess.h"
#include "debug/target/TargetLocation.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class MapFileReader;

class DbgExpression::Context {
public:
    // Report levels: only errors reach the caller's list.
    static constexpr int Informational = 0;
    static constexpr int FetchProblem = 1;
    static constexpr int Error = 3;
    // The longest text ReportFormatted hands on.
    static constexpr size_t MaxReportLength = 1000;

    virtual ~Context() = default;

    // Reads a scalar or pointer record's value into it, making it a literal.
    virtual bool FetchValue(TargetLocation& record) = 0;
    // A local of the Wyx program loaded in core 48..63: its value (out) and type; null when none.
    virtual dbginfo::BaseType* LookupWyxSymbol(uint32_t core, uint32_t& value, std::string_view name) = 0;
    // Resolves a paged location into a full address and gives the record the type.
    virtual bool ResolveLocation(TargetLocation& record, dbginfo::BaseType* type) = 0;
    virtual void Report(int level, const std::string& text) = 0;
    void ReportFormatted(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));

    virtual DebugInfo& Info() = 0;
    // The name as the source position of the context sees it.
    virtual bool ResolveSymbol(DebugInfo::SymbolLookupResult& result, std::string_view name) = 0;
    // Where the Wyx program whose locals are meant is loaded; 0 for none.
    virtual uint32_t WyxBase() const = 0;
};

class DbgExpressionContext : public DbgExpression::Context {
public:
    static constexpr int WyxCoreSlots = 16;
    static constexpr uint32_t FirstWyxCore = 48;
    using WyxCorePrograms = std::array<std::string, WyxCoreSlots>;

    // Error texts go to `errors`.
    DbgExpressionContext(DebugInfo& info, ITargetAccess& target, std::vector<std::string>& errors)
        : info_(info), target_(target), errors_(errors) {}

    // The source file and 0-based line that scope names; an empty file outside source views.
    void SetSourcePosition(std::string fileName, int32_t line) {
        fileName_ = std::move(fileName);
        line_ = line;
    }
    void SetWyxBase(uint32_t base) { wyxBase_ = base; }
    void SetMap(const MapFileReader* map) { map_ = map; }
    // Which program each Wyx core runs (the debug bar keeps the table).
    void SetWyxCorePrograms(const WyxCorePrograms* programs) { wyxPrograms_ = programs; }

    ITargetAccess& Target() { return target_; }
    std::vector<std::string>& Errors() { return errors_; }

    bool FetchValue(TargetLocation& record) override;
    dbginfo::BaseType* LookupWyxSymbol(uint32_t core, uint32_t& value, std::string_view name) override;
    bool ResolveLocation(TargetLocation& record, dbginfo::BaseType* type) override;
    void Report(int level, const std::string& text) override;
    DebugInfo& Info() override { return info_; }
    bool ResolveSymbol(DebugInfo::SymbolLookupResult& result, std::string_view name) override;
    uint32_t WyxBase() const override { return wyxBase_; }

    // The record's location read as text (TargetValue::ReadString).
    bool ReadStringValue(const TargetLocation& record, std::string& text, int maximum, int count);
    // "%d (0x%0*X)", followed for a pointer value by the map symbol it points into.
    bool FormatScalar(std::string& text, const dbginfo::BaseType* type, uint32_t value);
    // One line per member of the structure at the record's location, nested members indented.
    bool FormatMembers(std::vector<std::string>& lines, bool withLocation, const TargetLocation& record, int depth);

private:
    void AppendPointerTarget(std::string& text, const dbginfo::BaseType* type, uint32_t value);

    DebugInfo& info_;
    ITargetAccess& target_;
    std::vector<std::string>& errors_;
    std::string fileName_;
    int32_t line_ = 0;
    uint32_t wyxBase_ = 0;
    const MapFileReader* map_ = nullptr;
    const WyxCorePrograms* wyxPrograms_ = nullptr;
};

} // namespace qor
