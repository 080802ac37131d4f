// The wx headers every file of the GUI layer uses, compiled once.
#pragma once
#include <wx/aui/aui.h>
#include <wx/wx.h>
