// Each setting goes into its digest as a named line, so that two settings can never run into
// each other and a value moved from one setting to another changes the digest. Values the link
// writes back into the configuration (the code start it used, the XDATA end, the IRAM end, and
// the stack top when the stack is placed by its size) stay out: they follow from the settings,
// and taking them in would make every link look like a change. A stack placed by its top ends
// where the setting says, so the value written back is the one that went in.
#include "buildsys/BuildSettingsDigest.h"

#include "buildsys/BuildHost.h"
#include "common/BoundedFileRead.h"
#include "common/Key128.h"
#include "common/KeyCheckValue.h"
#include "common/LineListFiles.h"
#include "common/Numbers.h"
#include "common/Paths.h"

#include <string_view>
#include <vector>

namespace qor {

namespace {

// FNV-1a over the lines.
class Digest {
public:
    void Line(const std::string& name, const std::string& value) {
        Bytes(name);
        Bytes("=");
        Bytes(value);
        Bytes("\n");
    }
    void Number(const std::string& name, int64_t value) { Line(name, std::to_string(value)); }
    void Lines(const std::string& name, const std::vector<std::string>& values) {
        Number(name, static_cast<int64_t>(values.size()));
        for (const std::string& value : values)
            Line(name, value);
    }
    uint64_t Value() const { return hash_; }

private:
    void Bytes(const std::string& text) {
        for (unsigned char c : text) {
            hash_ ^= c;
            hash_ *= 0x100000001B3ull;
        }
    }

    uint64_t hash_ = 0xCBF29CE484222325ull;
};

// Far above any user variables file; a larger one counts as unreadable.
constexpr size_t MaxUserVariablesFileBytes = size_t{64} << 20;

std::string KeyName(const std::string& keyText) {
    if (keyText.empty())
        return "none";
    Key128 key;
    if (!key.Parse(keyText))
        return "unreadable";
    return KeyCheckValueText(key.Bytes());
}

} // namespace

BuildSettingsDigest DigestBuildSettings(const BuildHost& host) {
    const BuildConfigurationView& configuration = host.Configuration();
    const ProjectConfiguration& c = configuration.Values();
    const std::string board = c.BoardName.empty() ? c.BoardLegacyName : c.BoardName;
    const std::string key = KeyName(c.AesKeyText);
    const std::vector<std::string> libraryFolders = configuration.LibraryFolders();

    Digest objects;
    objects.Line("profile", c.TargetProfileText);
    objects.Line("board", board);
    objects.Lines("include", configuration.IncludeFolders());
    objects.Lines("uservars", c.UserDefinitions);
    // A user variables file counts by what it holds: one put back from an older copy changes
    // the definitions though its time is older than the image.
    for (const std::string& entry : c.UserDefinitions) {
        if (entry.empty() || entry[0] != '@')
            continue;
        std::string text;
        std::string ignored;
        const std::string path = PathToFileSystem(configuration.ProjectFolder() + entry.substr(1));
        objects.Line("uservarsfile",
                     ReadWholeFile(path, MaxUserVariablesFileBytes, text, ignored) ? text : "\x01missing");
    }
    objects.Lines("boarddefines", host.BoardDefinitions());
    objects.Lines("libraries", c.Libraries);
    objects.Lines("libraryfolders", libraryFolders);
    objects.Line("key", key);
    for (const int32_t value : {c.OptimizeMode, c.COptimizationLevel, c.ShowOriginalCode, c.DisableCWarnings,
                                c.OptimizerSwitch1, c.OptimizerSwitch2, c.AsmOption, c.DebugEnabled, c.AsmWarningLevel,
                                c.TraceEnabled, c.LibraryMode, c.LibraryVersion})
        objects.Number("setting", value);
    for (const int32_t value : c.OptimizerDebug)
        objects.Number("optimizer", value);
    objects.Number("trace", host.flags.traceActive ? 1 : 0);
    objects.Line("version", c.FirmwareVersion);
    objects.Number("xdatapage", configuration.XdataPage());

    Digest link;
    link.Line("profile", c.TargetProfileText);
    link.Line("board", board);
    link.Line("image", configuration.OutputImagePath());
    link.Line("embedded", configuration.EmbeddedImagePath());
    link.Lines("libraries", c.Libraries);
    link.Lines("libraryfolders", libraryFolders);
    link.Line("key", key);
    link.Line("version", c.FirmwareVersion);
    link.Number("trace", host.flags.traceActive ? 1 : 0);
    link.Number("xdataaftercode", c.XdataAfterCode);
    if (c.XdataAfterCode == 0)
        link.Number("xdata", c.Xdata);
    for (const int32_t value :
         {c.CodeSetting, c.StackBySize, c.StackSize, c.IdataStart, c.CodeHighStart, c.FirmwareSignature, c.FillPattern,
          c.OutputFileMode, c.SplitAddress, c.DfuVendorId, c.DfuProductId, c.DfuId, c.DfuLoadAddress,
          c.FixedSizeBootloader, c.BootloaderSize, c.ProtectedAreaStart, c.LibraryMode})
        link.Number("setting", value);
    // The stack top the link is given, when it places the stack by its top.
    if (c.StackBySize == 0)
        link.Number("stacktop", c.XdataStack);
    for (const int32_t value : c.Fuses)
        link.Number("fuse", value);
    // What is linked, in the order it is linked: a source taken out of the build leaves the image.
    const ProjectFileList& files = configuration.Files();
    for (size_t i = 0; i < files.Size(); ++i)
        if (!files[i].ignored && (files[i].kind & FileKind::Built))
            link.Line("file", files[i].path);
    // A digest that happens to be the value for "not known" is moved off it.
    return {objects.Value(), link.Value() == UnknownLinkDigest ? 1 : link.Value()};
}

std::string BuildSettingsDigestPath(const BuildHost& host) {
    const std::string image = host.Configuration().OutputImagePath();
    return PathDirectory(image) + PathBaseName(image) + ".settings";
}

std::optional<BuildSettingsDigest> ReadBuildSettingsDigest(const std::string& path) {
    std::vector<std::string> lines;
    if (!ReadTextFileLines(path, lines) || lines.size() != 2)
        return std::nullopt;
    const auto read = [](const std::string& line, std::string_view prefix, uint64_t& value) {
        if (!line.starts_with(prefix) || line.size() != prefix.size() + 16)
            return false;
        value = 0;
        for (const char c : std::string_view(line).substr(prefix.size())) {
            const int digit = HexDigitValue(c);
            if (digit < 0)
                return false;
            value = value << 4 | static_cast<uint64_t>(digit);
        }
        return true;
    };
    BuildSettingsDigest digest;
    if (!read(lines[0], "objects=", digest.objects) || !read(lines[1], "link=", digest.link))
        return std::nullopt;
    return digest;
}

bool WriteBuildSettingsDigest(const std::string& path, const BuildSettingsDigest& digest) {
    const auto hex16 = [](uint64_t value) {
        return HexString8Plain(static_cast<uint32_t>(value >> 32)) + HexString8Plain(static_cast<uint32_t>(value));
    };
    return WriteTextFileLines({"objects=" + hex16(digest.objects), "link=" + hex16(digest.link)}, path, false);
}

} // namespace qor
