// The wx headers every GUI file of the shell includes, compiled once per target.
#pragma once
#include <wx/stc/stc.h>
#include <wx/wx.h>
