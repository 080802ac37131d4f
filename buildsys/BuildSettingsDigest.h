// The settings of the active configuration that reach the tools, as two digests: what the
// compile and assemble steps see (a change makes every object stale) and what only the link
// sees (a change makes the image stale). A successful link stores them beside the image; the
// up-to-date check compares them with the configuration, so that a project file changed by hand
// or by a version-control update rebuilds what the change affects, although no file time moved.
//
// Only digests are stored. The project's AES key enters them by its key check value, which
// tells nothing usable about the key; its text is never written here.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace qor {

class BuildHost;

// The link digest stored while the objects are known and the image is not.
inline constexpr uint64_t UnknownLinkDigest = 0;

struct BuildSettingsDigest {
    uint64_t objects = 0;
    uint64_t link = 0;

    bool operator==(const BuildSettingsDigest&) const = default;
};

// The digests of the configuration as it is now.
BuildSettingsDigest DigestBuildSettings(const BuildHost& host);

// Where a build keeps them: beside the image, its base name and ".settings".
std::string BuildSettingsDigestPath(const BuildHost& host);

// None when the file is missing or not in the form WriteBuildSettingsDigest writes.
std::optional<BuildSettingsDigest> ReadBuildSettingsDigest(const std::string& path);
bool WriteBuildSettingsDigest(const std::string& path, const BuildSettingsDigest& digest);

} // namespace qor
