// Applies a theme palette to the frame's panes and document tabs and the theme's dialog
// background to the open dialogs (the View > Visual Theme commands and the start-up theme).
#pragma once
#include "platform/Palette.h"
#include "platform/wx/WxDialogBackground.h"
#include "platform/wx/WxDocumentRegistry.h"
#include "platform/wx/WxPaneHost.h"

namespace qor {

inline void ApplyVisualStyle(int visualStyle, WxPaneHost& panes, WxDocumentRegistry& documents) {
    const Palette& palette = PaletteForVisualStyle(visualStyle);
    documents.ApplyPalette(palette);
    panes.ApplyPalette(palette);
    SwitchDialogTheme(visualStyle);
}

} // namespace qor
