// One run of the post-link step.
#include "debug/listing/PostLinkStep.h"

#include "asm/AssembleFile.h"
#include "buildsys/BuildHost.h"
#include "buildsys/LineDatabase.h"
#include "buildsys/LineTables.h"
#include "buildsys/ProgramImage.h"
#include "common/LineListFiles.h"
#include "common/Paths.h"
#include "common/SequentialFiles.h"
#include "debug/listing/LinkMap.h"
#include "debug/listing/LinkedListingWriter.h"
#include "tools/docs/CommentDoc.h"

#include <algorithm>
#include <optional>

namespace qor {
namespace {

// A project source whose module the map may name.
struct ListedSource {
    // Points into the configuration's file list, which must not be rearranged while the sources
    // are held; OfferExclusion sets the ignored flag through it.
    ProjectFileEntry* entry;
    std::string objectPath;
    std::string key; // the object's file name ending in "s": what the map's module names
    bool referenced = false;
};

std::vector<ListedSource> ListedSources(BuildHost& host) {
    std::vector<ListedSource> sources;
    ProjectFileList& files = host.Configuration().Files();
    for (size_t i = 0; i < files.Size(); ++i) {
        ProjectFileEntry& entry = files[i];
        if (entry.ignored || (entry.kind != FileKind::C && entry.kind != FileKind::KyvSource))
            continue;
        std::string objectPath = ObjectPathFor(host.Environment(), entry.path);
        std::string key = PathFileName(objectPath);
        // Only the last character changes: "a.o" becomes "a.s", the form ModuleKey gives for a
        // linked module.
        key.back() = 's';
        sources.push_back({&entry, std::move(objectPath), std::move(key)});
    }
    return sources;
}

// The key of a linked module ("a.o:a.s" gives "a.s"); none for a library member.
std::optional<std::string> ModuleKey(std::string name) {
    // A library variant's condition follows an '@'.
    const size_t at = name.find('@');
    if (at != std::string::npos && at > 0)
        name.erase(at);
    const size_t colon = name.rfind(':');
    if (colon != std::string::npos && colon > 0) {
        // An 'a' in front of the last colon marks an archive: "lib.a:m.o" gives no key, while
        // "a.o:a.s" goes on as "a.s".
        if (name[colon - 1] == 'a')
            return std::nullopt;
        name.erase(0, colon + 1);
    }
    // A name that ended in its colon is empty by now, and back() needs at least one character.
    if (name.empty())
        return std::nullopt;
    // A name without a colon may still end as its object does, so "a.o" also becomes "a.s".
    name.back() = 's';
    return name;
}

std::string JoinLines(const std::vector<std::string>& lines) {
    // The two extra bytes per line are its CR LF; with the full size reserved, the appends need no
    // further allocation.
    size_t size = 0;
    for (const std::string& line : lines)
        size += line.size() + 2;
    std::string text;
    text.reserve(size);
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// Offers to exclude the sources the linker did not use; on Yes each such entry (the file
// itself, not every file of that name) is left out of the configuration's builds.
void OfferExclusion(std::vector<ListedSource>& sources, PromptIf& prompt) {
    std::vector<ListedSource*> unused;
    for (ListedSource& source : sources)
        if (!source.referenced)
            unused.push_back(&source);
    if (unused.empty())
        return;
    std::string text =
        std::string("The following file") + (unused.size() == 1 ? " is" : "s are") + " not referenced:\r\n\r\n";
    for (const ListedSource* source : unused)
        text += source->entry->GetFileName() + "\r\n";
    text += "\r\nShould they set to ignored for this configuration\r\nto conserve some compilation time?";
    if (prompt.MessageBox(text, "Qorlan", PromptButtons::YesNo, PromptIcon::Question) != PromptYes)
        return;
    // The flag is set in the configuration's own entry, so ListedSources passes over the file from
    // then on.
    for (ListedSource* source : unused)
        source->entry->ignored = true;
}

} // namespace

// Joins the image, the map and the module listings into the listing file, then appends the line
// tables and writes the documentation index. A failure up to and including the line tables returns
// false; a failed index is only a warning. The modules' slots in the map are changed along the
// way, so the map serves one run.
bool PostLinkStep::CreateListFiles(BuildHost& host) {
    BuildConfigurationView& configuration = host.Configuration();
    PromptIf& prompt = host.Prompt();
    const std::string imagePath = configuration.OutputImagePath();
    const std::string baseName = PathBaseName(imagePath);
    const std::string listingPath = configuration.OutputFolder() + baseName + ".lst";
    const std::string mapPath = PathDirectory(imagePath) + baseName + ".mp";
    const std::string debugPath = PathDirectory(imagePath) + baseName + ".dbg";

    // An existing listing ends the step at once with success: nothing is loaded, and the line
    // database keeps what it has.
    FileStatus status;
    if (GetFileStatus(PathToFileSystem(listingPath), status))
        return true;
    if (options_.lineDatabase != nullptr)
        options_.lineDatabase->Clear();

    ProgramImage image;
    std::string error;
    if (!image.LoadHexFile(imagePath, error)) {
        prompt.MessageBox("Can't load Hexfile:\r\n" + error, "Qorlan", PromptButtons::Ok, PromptIcon::Error);
        return false;
    }
    LinkMap map;
    std::vector<std::string> mapText;
    if (!ReadTextFileLines(mapPath, mapText)) {
        error = "Cannot open map file " + mapPath + "\r\n";
    } else {
        // The views point into mapText, which must stay unchanged while the map is read. The
        // result is not needed, since a problem leaves its text in error.
        const std::vector<std::string_view> mapLines(mapText.begin(), mapText.end());
        ReadLinkMap(mapLines, map, error);
    }
    if (!error.empty()) {
        prompt.MessageBox("Can't create Listfile:\r\n" + error, "Qorlan", PromptButtons::Ok, PromptIcon::Error);
        return false;
    }

    std::vector<ListedSource> sources = ListedSources(host);
    LinkedListingWriter writer(image, map, prompt, host.Log());
    // Modules are listed in link order, not project order. Library members and modules without a
    // matching project source are passed over.
    for (LinkMapModule* module : map.modules.LinkOrder()) {
        const std::optional<std::string> key = ModuleKey(module->name);
        if (!key)
            continue;
        auto source =
            std::find_if(sources.begin(), sources.end(), [&](const ListedSource& s) { return s.key == *key; });
        if (source == sources.end())
            continue;
        // An unreadable module listing is left out; its source was linked all the same.
        const std::string moduleListingPath = source->objectPath.substr(0, source->objectPath.size() - 1) + "lis";
        std::vector<std::string> moduleListing;
        if (ReadTextFileLines(moduleListingPath, moduleListing)) {
            // Cleared for each module, so a message shows nothing left from an earlier one.
            error.clear();
            if (!writer.ConvertModuleListing(moduleListing, *module, moduleListingPath, error)) {
                // One module without an anchor ends the whole step before the listing is written.
                prompt.MessageBox("Unable to create Listfile for " + *key + ":\r\n" + error, "Qorlan",
                                  PromptButtons::Ok, PromptIcon::Error);
                return false;
            }
        }
        source->referenced = true;
    }
    // Written whole or not at all: a listing cut short would be taken for the program's.
    if (!ReplaceFileContents(listingPath, JoinLines(writer.Lines())))
        return false;

    // Asked only once the listing has been written; by now each source that a linked module
    // matched is marked as referenced.
    OfferExclusion(sources, prompt);

    if (!AppendLineTables(debugPath, writer.Tables(), error))
        return false;

    // With no lines the step ends here, without an index and without calling documentationWritten.
    if (writer.Lines().empty())
        return true;
    std::unique_ptr<CommentDocIf> doc = options_.makeCommentDoc ? options_.makeCommentDoc() : nullptr;
    // A missing factory and a factory that returns nothing both lead to CommentDoc.
    if (!doc)
        doc = std::make_unique<CommentDoc>();
    std::vector<std::string> messages;
    // When the option is not set, this is true.
    const bool autoDocument = !options_.autoDocument || options_.autoDocument();
    doc->ParseLibrarySource(messages, listingPath, writer.Lines(), 2, autoDocument);
    const ProjectFileList& files = configuration.Files();
    for (size_t i = 0; i < files.Size(); ++i)
        if (files[i].kind == FileKind::Header || files[i].kind == FileKind::Include)
            doc->AddHeaderFile(PathMakeRelative(files[i].path, configuration.ProjectFolder()));
    const std::string indexPath = ReplaceFileExtension(listingPath, "lix");
    // A failed write becomes a warning, logged together with the messages from parsing, and the
    // step still succeeds.
    if (!doc->WriteLibraryIndex(indexPath))
        messages.push_back("!W " + indexPath + ": CommentDoc: Could not write the file");
    for (const std::string& message : messages)
        host.Log().AppendBuildLine(message);
    if (options_.documentationWritten)
        options_.documentationWritten();
    return true;
}

} // namespace qor
