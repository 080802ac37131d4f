#include "programmer/FlashDriverSet.h"

#include "common/Paths.h"
#include "common/TextHelpers.h"
#include "programmer/TdfDeviceLists.h"
#include "programmer/TdfFile.h"

#include <algorithm>
#include <filesystem>

namespace qor {
namespace {

// The description files of the folder, by name without regard to case (then byte by byte), so
// the first of two definitions is the same one on every machine.
std::vector<std::string> TdfFileNames(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(PathToFileSystem(folder), ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code typeError;
        const std::string name = it->path().filename().string();
        if (HasSuffixNoCase(name, ".TDF") && it->is_regular_file(typeError))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const int order = StrCompareNoCase(a, b);
        return order != 0 ? order < 0 : a < b;
    });
    return names;
}

void ReadParallelDescription(FlashDeviceCatalog& catalog, const TdfFile& file, const std::string* fileName,
                             std::string& messages, std::string& warnings) {
    TdfDrv drv;
    if (!ParseParallelFlashDescription(file, drv, messages, warnings))
        return;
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
    const std::vector<std::string> names = TdfFileNames(folder);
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
