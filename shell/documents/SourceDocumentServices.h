// What the source documents and their views ask of the rest of the IDE: the main frame's project
// state and hooks, the windows that show a document, and the view's dialogs. The wx frame
// implements them over its windows; tests implement them with recording fakes.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace qor {

class CQorDoc;
class CScintillamfcView;

class DocumentFrameIf {
public:
    virtual ~DocumentFrameIf() = default;

    virtual bool ProjectOpen() const = 0;
    virtual std::string ProjectFolder() const = 0;
    // The base name of the open project's output image; empty while no project is open.
    virtual std::string OutputImageBaseName() const = 0;
    // The name of the loaded stand-alone assembler project; empty while none is loaded.
    virtual std::string AssemblerProjectName() const = 0;
    // The application's automatic-save switch (the build saves modified sources before it runs).
    virtual bool AutoSaveOn() const = 0;
    virtual bool DebugSessionRunning() const = 0;
    // The Start Target toggle, which stops a running session.
    virtual void StopDebugSession() = 0;
    // A board definition file was saved: the boards are read again, and an open project's working
    // copy of its board refreshed when the board came from this file.
    virtual void BoardDefinitionSaved(const std::string& path) = 0;
    // Runs first when a document closes: closing the source of a stand-alone assembler program
    // ends that program's debug session and project.
    virtual void SourceClosing(const std::string& path) = 0;
    // A document took a new path by Save As.
    virtual void OfferRecentFile(const std::string& path) = 0;
    // The Save As file dialog; empty when cancelled.
    virtual std::string ChooseSaveAsPath(const std::string& currentPath, const std::string& initialFolder,
                                         const char* filter, const char* defaultExtension) = 0;
};

// The windows that show documents: one child frame with one view per document.
class DocumentWindowsIf {
public:
    virtual ~DocumentWindowsIf() = default;
    // Makes the frame and view of a new document (the view joins the document); null when the
    // window cannot be made. The view has not loaded the text yet.
    virtual CScintillamfcView* CreateView(CQorDoc& document) = 0;
    // Takes the document's views away; they leave the document at once, so that it can be
    // destroyed when this returns.
    virtual void DestroyViews(CQorDoc& document) = 0;
    virtual void ActivateView(CQorDoc& document) = 0;
    // The document's title changed (a new path, " *" added or removed).
    virtual void TitleChanged(CQorDoc& document) = 0;
};

struct ViewFontChoice {
    std::string face;
    int tenthsOfPoints = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

// The word list dialog 110 starts with.
extern const char* const WordListDefaultWords;

// The dialogs of the view commands.
class ViewDialogsIf {
public:
    virtual ~ViewDialogsIf() = default;
    virtual std::optional<ViewFontChoice> ChooseFont() = 0;
    // A colour as 0x00BBGGRR.
    virtual std::optional<uint32_t> ChooseColour() = 0;
    // Dialog 110 with its keyword set number (text) and word list; false when cancelled.
    virtual bool EditWordList(std::string& keywordSet, std::string& words) = 0;
};

} // namespace qor
