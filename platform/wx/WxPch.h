// The wx headers every GUI file of ours uses, compiled once for all the GUI libraries, which
// reuse it (the shell's, the debugger views', Portscribe's and Glyphkiln's).
#pragma once
#include <wx/aui/aui.h>
#include <wx/stc/stc.h>
#include <wx/wx.h>
