// The program's entry: the wx application object is GlyphkilnApp.
#include "glyphkiln/wx/GlyphkilnApp.h"

wxIMPLEMENT_APP_NO_MAIN(qor::glyphkiln::GlyphkilnApp);

int main(int argc, char** argv) {
    return wxEntry(argc, argv);
}
