// Text form of the database. Scopes are numbered per file in creation order so that the
// enclosing scope of an included file can be named; types are shown as short code and C text.
#include "debug/info/DebugInfoDump.h"

#include "common/Numbers.h"

#include <map>

namespace qor {

using namespace dbginfo;

namespace {

// Holds one dump in progress. The constructor names the scopes, then Run lets each section method
// append its rows to out_, so the order of calls in Run is the order of the text. Use an object
// for one Run only, since a second would append the whole text again.
class Dumper {
public:
    explicit Dumper(const DebugInfo& info) : info_(info) {
        for (const auto& file : info.Files()) {
            // The third scope of a.c becomes "a.c#2". All names must exist before the first
            // section is written, because a scope's row can name an enclosing scope of a file that
            // is listed later.
            for (size_t i = 0; i < file->scopes.size(); ++i)
                scopeNames_[file->scopes[i].get()] = file->name + "#" + std::to_string(i);
        }
    }

    std::string Run() {
        Files();
        Functions("function", info_.Functions());
        Functions("wyx", info_.WyxPrograms());
        Globals();
        Annotated();
        Tags();
        Addresses();
        return out_;
    }

private:
    std::string Type(const BaseType* type) const {
        // A symbol or member has no type when its type text could not be read, so null is an
        // ordinary case here.
        if (type == nullptr)
            return "-";
        std::string code, name;
        FormatTypeCode(code, type);
        FormatTypeName(name, type);
        return code + " \"" + name + "\"";
    }

    std::string ScopeName(const Scope* scope) const {
        if (scope == nullptr)
            return "-";
        auto found = scopeNames_.find(scope);
        // A scope that none of the files holds prints "?", which keeps it apart from "-" for no
        // scope at all.
        return found != scopeNames_.end() ? found->second : "?";
    }

    static std::string FunctionName(const Function* function) { return function != nullptr ? function->name : "-"; }

    void Files() {
        for (const auto& file : info_.Files()) {
            out_ += "file " + file->name + " raw " + file->rawName + (file->holdsWyx ? " wyx" : "") + "\n";
            for (const auto& scope : file->scopes) {
                out_ += "  scope " + ScopeName(scope.get()) + " in " + ScopeName(scope->enclosing) + " owner " +
                        FunctionName(scope->owner) + "\n";
                // LineKeyLess orders by line and then by address, so a line with code in several
                // places gives neighbouring rows with rising addresses. Lines are printed 0-based,
                // as stored.
                for (LineScope* node = scope->lines.First(); node != nullptr; node = LineTree::Next(node))
                    out_ += "    line " + std::to_string(node->key.line) + " at " + HexToString(node->key.address) +
                            " in " + FunctionName(node->value) + "\n";
            }
        }
    }

    void Functions(const char* what, const std::vector<std::unique_ptr<Function>>& list) {
        for (const auto& f : list) {
            out_ += std::string(what) + " " + f->name;
            // The qualifier is null for a name without '@', and appending a null C string would be
            // undefined behaviour.
            if (f->qualifier != nullptr)
                out_ += std::string("@") + f->qualifier;
            out_ += " base " + HexToString(f->base) + " start " + HexToString(f->start) + " end " +
                    HexToString(f->end) + " addresses " + HexToString(f->lowAddress) + "-" +
                    HexToString(f->highAddress) + " lines " + std::to_string(f->lowLine) + "-" +
                    std::to_string(f->highLine) + " scope " + ScopeName(f->fileScope) + " type " + Type(f->type) + "\n";
            // Statics attached to a function share this list with its real locals; only the flag
            // tells them apart.
            for (const Symbol& s : f->locals)
                out_ += std::string("  ") + (s.local ? "local " : "static ") + SymbolText(s) + "\n";
        }
    }

    std::string SymbolText(const dbginfo::Symbol& s) const {
        // The value prints as signed decimal because it may be a negative frame offset. An address
        // with the top bit set therefore looks negative too: 0xFFFF0000 prints as -65536.
        std::string text = std::string(s.name) + " " + std::to_string(s.value);
        if (s.iram)
            text += " iram";
        if (s.registerVariable)
            text += " register";
        if (!s.caseSensitive)
            text += " nocase";
        return text + " type " + Type(s.type);
    }

    void Globals() {
        for (const auto& s : info_.Globals())
            out_ += "global " + SymbolText(s) + "\n";
    }

    void Annotated() {
        for (const auto& a : info_.AnnotatedGlobals()) {
            // The quotes keep an empty format or one with trailing blanks visible. The count stays
            // -1 for the short form, whose names carry none.
            out_ += std::string("trace ") + (a.shortForm ? "_20" : "_2A") + " file " + a.fileName + " line " +
                    std::to_string(a.line) + " text " + a.text + " count " + std::to_string(a.count) + " format '" +
                    a.format + "' at " + HexToString(static_cast<uint32_t>(a.address)) + " type " + Type(a.type) + "\n";
        }
    }

    void Tags() {
        for (const auto& [name, tag] : info_.Tags()) {
            // A negative size marks a tag that a type text mentioned but no STRUCT or UNION record
            // described; OpenTag uses the same test.
            out_ += "tag " + name + " size " + std::to_string(tag->size) + (tag->isUnion ? " union" : "") +
                    (tag->segmentMarker ? " segment-marker" : "") + "\n";
            for (const Member& m : tag->members)
                out_ += std::string("  member ") + m.name + " " + std::to_string(m.offset) +
                        (m.lowWordFirst ? " low-word-first" : "") + " type " + Type(m.type) + "\n";
        }
    }

    void Addresses() {
        const auto& tree = info_.AddressTree();
        // Rows come in address order, and by line where addresses are equal. Code outside
        // functions shows "-" as its function.
        for (AddressNode* node = tree.First(); node != nullptr; node = AddressTree::Next(node))
            out_ += "address " + HexToString(node->key.address) + " line " + std::to_string(node->key.line) +
                    " scope " + ScopeName(node->value.scope) + " in " + FunctionName(node->value.function) + "\n";
    }

    // Only a reference, and the map below is keyed by pointers into the same database, so the
    // database must outlive the dumper and stay unchanged meanwhile.
    const DebugInfo& info_;
    std::map<const Scope*, std::string> scopeNames_;
    std::string out_;
};

} // namespace

std::string DumpDebugInfo(const DebugInfo& info) {
    return Dumper(info).Run();
}

} // namespace qor
