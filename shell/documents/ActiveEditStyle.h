// The frame's current editor style configuration, the profile value "EditStyle": a built-in
// key ("*Qorlan", "*Light", "*Dark") or the name of a ".sec" file in the configuration folder.
// It is loaded once per choice and applied to every open source view (through the document
// visitors) and to each view as it opens or changes its language.
#pragma once
#include "shell/documents/DocumentVisitors.h"
#include "shell/editor/SciConfigSource.h"
#include "shell/styles/StylePropertySet.h"

#include <memory>
#include <string>

namespace qor {

class IEditorControl;

class ActiveEditStyle {
public:
    ActiveEditStyle();
    ~ActiveEditStyle();
    ActiveEditStyle(const ActiveEditStyle&) = delete;
    ActiveEditStyle& operator=(const ActiveEditStyle&) = delete;

    // Loads the named configuration and makes it current. An unknown built-in key, a file that
    // cannot be read or a text that does not parse (its errors go to `trace`) changes nothing
    // and gives false: the views keep the configuration they show.
    bool Select(const std::string& name, const std::string& configFolder,
                const StyleTraceSink& trace = TraceToStandardError);
    const std::string& Name() const { return name_; }

    // Applies the current configuration to one editor with the language of its lexer ("cpp"
    // without one); nothing before the first successful Select.
    void ApplyTo(IEditorControl& editor);
    // Applies it to every view of every open document.
    void ApplyToViews(CQorMultiDocTemplate& documents);

private:
    std::unique_ptr<StylePropertySet> set_;
    std::string name_;
};

// Applies the current configuration to each view it visits.
class ApplyEditStyleEnum : public QorViewEnum {
public:
    explicit ApplyEditStyleEnum(ActiveEditStyle& style) : style_(style) {}
    bool VisitView(CScintillamfcView& view) override;

private:
    ActiveEditStyle& style_;
};

} // namespace qor
