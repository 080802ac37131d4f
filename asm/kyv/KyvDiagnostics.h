// The reporter lives in the front end (front/KyvDiagnostics.h); this name stays for the include
// reader and the build's assemble steps, which still name it here.
#pragma once
#include "asm/kyv/front/KyvDiagnostics.h"
