// The one record a link runs on: the options as parsed, the pool and name table, the lists of
// files, modules, symbols and segments, and the log. The driver makes it, every option handler
// and every later stage fills or reads it.
#pragma once
#include "linker/LinkExpression.h"
#include "linker/LinkPool.h"
#include "linker/LinkRecords.h"
#include "linker/NameTable.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace qor::kyvbind {

// Output formats (bit set).
enum OutputFormat : uint32_t {
    FormatQorHex = 1,
    FormatFlatHex = 2,
    FormatBin = 4,
    FormatZBin = 8,
    FormatZAsm = 16,
    FormatSealed = 32,
};

struct AesKeyOption {
    bool given;
    uint8_t key[16];  // in the order of the key text
    bool fromKeyText; // the brace form
    uint32_t baseAddress;
    uint32_t windowSize;
    bool byteMode;
};

struct AesBlock {
    uint32_t imageAddress;
    uint32_t size;
    uint32_t virtualAddress;
};

struct ChecksumArea {
    uint32_t start;
    uint32_t end;
    uint32_t sumResult;
};

struct DfuParameters {
    uint32_t fragmentSize;
    uint32_t vendor;
    uint32_t product;
    uint32_t dfuProduct;
    uint32_t loadAddress;
    uint32_t deviceValue;
};

// An image file held until the link is known to have succeeded.
struct PendingFile {
    std::string path;
    std::string data;
    const char* what; // names the file in a message
};

struct LinkOptions {
    const char* outputName = nullptr;
    const char* startObject = nullptr; // none after -r
    const char* targetVariant = nullptr;
    const char* sourceExportName = nullptr;
    const char* mapFile = nullptr;
    const char* debugFile = nullptr;
    const char* dependencyFile = nullptr;
    bool writeMap = false;
    bool writeDebug = false;
    bool writeDependencies = false;
    uint32_t formats = FormatQorHex;
    uint16_t fillWord = 0xFFFF;
    DfuParameters dfu{};
    uint32_t imageEnd = 0;
    uint32_t pageSize = 0;
    uint32_t splitAddress = 0;
    uint32_t imageStart = 0;
    bool consoleProgress = false; // -V
    AesKeyOption aes{};
    std::vector<AesBlock> aesBlocks;
    std::vector<ChecksumArea> checksumAreas;
    // -W, -w and -y records in command-line order; -Y symbols newest first.
    PatchList patchesBefore{};
    PatchList patchesAfter{};
    PatchList patchesEncrypted{};
    StaticDataSymbol* staticDataSymbols = nullptr;
    NameListItem* libraries = nullptr;
    NameListItem* librariesLast = nullptr;
    NameListItem* libraryFolders = nullptr;
    NameListItem* libraryFoldersLast = nullptr;
};

struct LinkContext {
    LinkContext();
    LinkContext(const LinkContext&) = delete;
    LinkContext& operator=(const LinkContext&) = delete;
    ~LinkContext();

    LinkPool pool;
    NameTable names{pool};
    LinkOptions options;

    FileRecord* files = nullptr;
    FileRecord* filesLast = nullptr;
    Module* modules = nullptr;       // the module list, in placement order
    Module** modulesTail = &modules; // the link at its end: files append without a walk
    Symbol* symbols = nullptr;       // creation order
    Symbol* symbolsLast = nullptr;
    Symbol* undefined = nullptr;
    Symbol* undefinedLast = nullptr;
    Segment* segments = nullptr;     // the segment list, in allocation order
    Module* defaultModule = nullptr; // owns what the linker and the user define
    Module* startModule = nullptr;   // the start object's first module
    Segment* systemTableSegment = nullptr;
    CompoundType* compoundTypes = nullptr;
    CompoundType* compoundTypesLast = nullptr;
    SystemTable* systemTables = nullptr; // ascending by table name, the NULL table last
    SystemTable* nullTable = nullptr;
    uint32_t codeTop = 0;                                     // image size after allocation
    FlatImage image;                                          // built after the fixups, unless the format is qorhex
    std::vector<std::unique_ptr<LinkExpression>> expressions; // of the patch records
    std::vector<PendingFile> pendingImages;                   // written when the link is over

    // Standard output of the link (tests may point it elsewhere).
    std::FILE* console = stdout;
    // The log: none until opened, then either the console or the .link file.
    std::FILE* log = nullptr;
    bool logIsConsole = false;
    std::chrono::steady_clock::time_point logOpened{};

    // Set by every report of a failure, whatever the messages say.
    bool failed = false;
};

// A text owned by the link: interned in the name table.
inline const char* Keep(LinkContext& ctx, std::string_view text) {
    return ctx.names.Intern(text);
}

} // namespace qor::kyvbind
