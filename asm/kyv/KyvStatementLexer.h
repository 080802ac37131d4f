// The statement lexer lives in the front end (front/KyvStatementLexer.h); this name stays for the
// include reader, which still names it here.
#pragma once
#include "asm/kyv/front/KyvStatementLexer.h"
