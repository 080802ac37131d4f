// The records of a link: files, modules with their areas, fixups and debug lines, symbols and
// segments. They are plain structures from the link's pool, chained by pointers, and pass from
// stage to stage (reader, binding, allocation, and later fixups and the writers) unchanged.
// Every record that has a name is also an entry of the link's name table.
#pragma once
#include <cstdint>
#include <vector>

namespace qor::kyvbind {

struct Module;
struct Segment;
struct Symbol;
struct SystemTable;
struct SystemTableEntry;

// The kinds of name-table entries; a key is the pair (kind, name).
enum class NameKind : uint32_t {
    Text = 1,
    Symbol = 2,
    Module = 3,
    Segment = 4,
    LibraryName = 5,
    LibraryFolder = 6,
    File = 7,
};

struct NameEntry {
    NameEntry* nextInBucket;
    NameKind kind;
    const char* name;
};

// Lists of names in the order they were given (library names and folders).
struct NameListItem {
    NameListItem* next;
    const char* text;
};

// One file read by the reader, keyed in the name table by its resolved path.
struct FileRecord : NameEntry {
    FileRecord* next;
    const char* path;  // the path that was opened
    int64_t writeTime; // seconds since the epoch
    uint64_t size;
    uint32_t version; // from ".version", 0 when absent
};

enum class SymbolKind : uint32_t {
    Linker = 0,         // segment margins and the like
    UserValue = 1,      // -d with a number or an '@' reference
    CurrentSegment = 2, // -d with $current_segment
    Object = 3,         // defined in an object
};

// Who refers to a symbol; kept only when the dependency file is asked for.
struct Referrer {
    Referrer* next;
    Module* module;
};

struct Symbol : NameEntry {
    Symbol* nextGlobal; // creation order
    Symbol* nextUndefined;
    Segment* segment; // segment of its definition
    Referrer* referrers;
    Module* module;                // defining module; none = undefined
    SystemTableEntry* systemEntry; // the entry this symbol names
    SystemTable* systemTable;      // a table symbol (its value is the table's address)
    uint32_t areaIndex;            // inside the defining module
    Symbol* referenced;            // user definitions with '@'
    SymbolKind kind;
    uint32_t offset; // words inside its area
    uint32_t value;  // final address or user value
    bool onUndefinedList;
    bool isStaticData; // -Y: exempt from the range checks of fixups
};

// Fixup codes and kinds as the object lines give them.
enum FixupCode : uint8_t {
    FixupLocal = 0x17,
    FixupLocalNegated = 0x97,
    FixupExternal = 0x57,
    FixupExternalNegated = 0xD7,
};
enum FixupKind : uint8_t {
    FixupByte = 1,
    FixupWord = 2,
    FixupLong = 3, // 19-bit long address
    FixupDouble = 4,
};
// Scale: 0..8 multiply by scale + 1; the two negative values take a half of the value.
inline constexpr int8_t FixupScaleHighWord = -1;
inline constexpr int8_t FixupScaleLowWord = -2;

struct Area;

struct Fixup {
    Fixup* next;
    Area* area;
    uint32_t byteOffset; // inside the area's data
    uint8_t code;
    uint8_t kind;
    int8_t scale;
    uint32_t index; // area index (local codes) or symbol index (external codes)
    bool misplaced; // in the "systab" segment but inside no entry: nowhere to apply it
};

struct Area {
    Segment* segment;
    Module* module;
    Area* nextInSegment;
    uint32_t size;       // words, alignment included
    uint32_t alignWords; // words added for the segment's alignment
    uint32_t offset;     // in the segment, set by allocation
    uint8_t* data;       // 2 * size bytes, words little-endian; created by the first data line
    Fixup* fixups;
    Fixup* lastFixup;
};

struct DebugDirective {
    DebugDirective* next;
    uint32_t areaIndex; // the area current when the line was read
    uint32_t line;
    uint32_t tokenCount;
    char* text;    // private copy of the line
    char** tokens; // pointers into text
};

// A compound type shared by all modules: the lines from its "dbstruct" to its "dbend", kept on
// the debug list of the module that brought it first.
struct CompoundType {
    CompoundType* next;
    uint32_t number;  // from 1 in order of creation
    const char* name; // "_anon<number>"
    uint32_t size;
    DebugDirective* first; // the "dbstruct" line
    uint32_t lineCount;    // up to and including "dbend"
};

// Local compound-type number of a module mapped to the global type that replaces it.
struct CompoundTypeMap {
    CompoundTypeMap* next;
    uint32_t localNumber;
    const char* globalName;
};

enum class LinkClass : uint32_t {
    Normal = 0,
    LinkFirst = 1,
    LowLevelInit = 2,
    StartObject = 5,
    BootEntry = 10,
};

enum class BoundState : uint32_t {
    NotBound = 0,
    Bound = 1,
    Placed = 2,
};

struct Module : NameEntry { // name: file name as asked, '$', module name
    Module* next;           // module list
    Module* nextInFile;     // the reader's result list
    const char* source;     // source file name from the M line
    const char* variant;    // variant text, when taken from a variant line
    FileRecord* file;
    LinkClass linkClass;
    BoundState bound;
    bool fileHasVersion;
    bool placedAbsolutely; // has an area at a fixed address: linked whoever refers to it
    uint32_t areaCount;    // declared
    uint32_t symbolCount;  // declared
    uint32_t areasRead;
    uint32_t symbolsRead;
    Area* areas;      // areaCount entries
    Symbol** symbols; // symbolCount entries, declaration order
    DebugDirective* debugFirst;
    DebugDirective* debugLast;
    CompoundTypeMap* compoundTypes;
    SystemTableEntry* systemEntries; // ascending by offset
};

// Segment flags as objects give them; Unset until an object or -b sets them.
inline constexpr int32_t SegmentFlagsUnset = -1;
inline constexpr int32_t SegmentFlagsCode = 0;
inline constexpr int32_t SegmentFlagsData = 32;
inline constexpr int32_t SegmentFlagsInitData = 64;
inline constexpr int32_t SegmentFlagsConst = 128;

struct Segment : NameEntry {
    Segment* next;
    Segment* follower;    // the block declared to follow this one
    Segment* predecessor; // the block this one follows
    Symbol* startSymbol;  // __<name>_start
    Symbol* endSymbol;    // __<name>_end
    Area* firstArea;      // placement order
    Area* lastArea;
    uint32_t base;   // 0 = not fixed
    uint32_t origin; // from an absolute area line
    uint32_t virtualOffset;
    uint32_t alignment; // 1, 2, 4 or 8 words
    bool mayCross;      // modules may cross a 64K-word page
    bool userDeclared;
    bool encrypt;
    bool systemTable;
    int32_t flags;
    int64_t sizeLimit; // -1 none
    uint32_t used;
    uint32_t initialised;
    uint32_t alignWords;
    uint8_t* image; // 2 * initialised bytes once allocated, words little-endian
};

// System tables: entries contributed by modules in the "systab" segment, collected per table.
enum class SystemTableValue : uint32_t {
    Symbol = 0,
    Word = 1,
    Long = 2,
    String = 3,
    StringPointer = 4,
};

struct SystemTableEntry {
    SystemTableEntry* nextInTable;
    SystemTableEntry* nextInModule;
    Symbol* symbol;
    Module* module;
    uint32_t offset; // words inside its area
    uint32_t size;   // words
    bool hasKey;
    uint32_t keyValue;      // word and long keys
    const uint8_t* keyText; // string keys, not terminated: keyLength bytes
    uint32_t keyLength;
    uint32_t position; // in the "systab" segment
};

struct SystemTable {
    SystemTable* next;
    const char* name; // "___systable_" and the table name
    bool unique;
    SystemTableValue valueType;
    uint32_t prefixLength; // entry name up to its double underscore
    uint32_t count;
    uint32_t entrySize;
    uint32_t position; // first entry, after the three header words
    Symbol* tableSymbol;
    Symbol* countSymbol;
    SystemTableEntry* entries;
};

// Patch lists (-W, -w, -y) and static data symbols (-Y).
enum PatchKind : uint8_t {
    PatchWord = 1,
    PatchLong = 2, // high word first
    PatchSize = 3,
    PatchSizeLimited = 4,
    PatchSizeLong = 5, // low word first
    PatchFile = 6,
    PatchSymbol = 7,
    PatchExpression = 8,
};

struct LinkExpression;

struct PatchRecord {
    PatchRecord* next;
    Symbol* target; // none: position is an address
    uint32_t position;
    PatchKind kind;
    uint32_t value;
    const uint8_t* data; // file contents
    uint32_t dataBytes;
    const LinkExpression* expression;
    Symbol* symbol;   // '@' items
    const char* name; // file name or expression text
};

struct PatchList {
    PatchRecord* first;
    PatchRecord* last;
};

struct StaticDataSymbol {
    StaticDataSymbol* next; // newest first
    Symbol* symbol;
    Module* module; // "<name>.internal"
    PatchList list;
    uint32_t words;
};

// The flat image: every word from address 0 to the image size. Files are written from the
// image start offset on; words are little-endian in every file.
struct FlatImage {
    std::vector<uint16_t> words; // size entries
    uint32_t size = 0;           // words
    uint32_t start = 0;          // image start offset (-I), 0 when refused
    bool built = false;          // false: no image (qorhex, undefined symbols, too large)
    bool overflow = false;       // -E below the size: no file of the -f formats
};

} // namespace qor::kyvbind
