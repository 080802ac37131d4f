// The program's entry: the wx application object is CQorApp.
#include "shell/wx/app/QorApp.h"

wxIMPLEMENT_APP_NO_MAIN(qor::CQorApp);

int main(int argc, char** argv) {
    return wxEntry(argc, argv);
}
