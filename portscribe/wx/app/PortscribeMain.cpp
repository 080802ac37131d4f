// The program's entry: the wx application object is PortscribeApp.
#include "portscribe/wx/PortscribeApp.h"

wxIMPLEMENT_APP_NO_MAIN(qor::portscribe::PortscribeApp);

int main(int argc, char** argv) {
    return wxEntry(argc, argv);
}
