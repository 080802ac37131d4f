// The wx headers every file of the GUI layer uses, compiled once.
#pragma once
#include <wx/wx.h>
#include <wx/aui/aui.h>
