/*
 * Fills the device catalogue from a folder of description files and then adds the built-in NAND
 * entry. The name of a file's first section picks the serial, QSPI or parallel reader, which
 * receives the catalogue and two texts, one for errors and one for remarks. An unreadable file is
 * noted and skipped, so the files after it are still read. Parallel devices share one description
 * held by the catalogue.
 */
#include "programmer/FlashDriverSet.h"

#include "common/Paths.h"
#include "common/TextHelpers.h"
#include "programmer/FolderFileNames.h"
#include "programmer/TdfDeviceLists.h"
#include "programmer/TdfFile.h"

namespace qor {
namespace {

void ReadParallelDescription(FlashDeviceCatalog& catalog, const TdfFile& file, const std::string* fileName,
                             std::string& messages, std::string& warnings) {
    TdfDrv drv;
    if (!ParseParallelFlashDescription(file, drv, messages, warnings))
        return;
    // The catalogue takes the description over, so drv is not read again. A description with three
    // devices gives three entries with indexes 0, 1 and 2 into the same kept object, which must
    // stay at its address while they exist.
    const TdfDrv* kept = catalog.AddDescription(std::move(drv));
    FlashManufacturer* manufacturer = catalog.AddManufacturer(kept->manufacturerNames);
    manufacturer->hasParallel = true;
    for (size_t i = 0; i < kept->devices.size(); ++i) {
        FlashDeviceEntry entry;
        entry.file = fileName;
        entry.manufacturer = manufacturer;
        entry.kind = FlashDeviceKind::Parallel;
        entry.name = kept->devices[i].name;
        entry.parallel = kept;
        entry.parallelDevice = i;
        catalog.AddEntry(std::move(entry), warnings);
    }
}

} // namespace

bool FlashDriverSet::ScanTdfFolder(const std::string& folder, std::string& error) {
    const std::vector<std::string> names = FolderFileNames(folder, ".TDF");
    if (names.empty()) {
        error += "No TDF Files in " + folder + "\r\n";
        return false;
    }
    bool ok = true;
    for (const std::string& name : names) {
        const std::string path = PathJoin(folder, name);
        TdfFile file;
        TdfSyntaxError syntax;
        if (!ReadTdfFile(path, file, syntax)) {
            error += "Unable to read " + path + "\r\n";
            error += syntax.line > 0 ? "  line " + std::to_string(syntax.line) + ": " + syntax.reason + "\r\n"
                                     : "  " + syntax.reason + "\r\n";
            ok = false;
            continue;
        }
        const std::string* fileName = catalog_.AddFile(name);
        std::string messages, warnings;
        const std::string& first = file.sections.front().name;
        // Only the first section is looked at, and any name other than these two is parsed as a
        // parallel description.
        if (StrEqualNoCase(first, "DFDEVICES"))
            ReadSerialDeviceList(catalog_, file, fileName, messages, warnings);
        else if (StrEqualNoCase(first, "QSPIDEVICES"))
            ReadQspiDeviceList(catalog_, file, fileName, messages, warnings);
        else
            ReadParallelDescription(catalog_, file, fileName, messages, warnings);
        if (!messages.empty()) {
            error += "Error(s) in " + name + ":\r\n" + messages + "\r\n";
            ok = false;
        }
        if (!warnings.empty())
            error += "Warning(s) in " + name + ":\r\n" + warnings + "\r\n";
    }
    // Added after the files even when some of them failed, but a folder without TDF files has
    // already returned above and leaves onfi_ as it was.
    FlashDeviceEntry onfi;
    onfi.file = catalog_.AddFile("GENERIC");
    onfi.manufacturer = catalog_.AddManufacturer({"GENERIC_NAND"});
    onfi.kind = FlashDeviceKind::Nand;
    onfi.name = "ONFI";
    std::string ignored;
    onfi_ = catalog_.AddEntry(std::move(onfi), ignored);
    return ok;
}

} // namespace qor
