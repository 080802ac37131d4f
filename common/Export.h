// Marks the names that the IDE exports to other programs (the regular-expression classes and
// the expression functions). Everything else in the common library is built hidden, so the
// shared library qorlan_exports carries exactly the names marked here.
#pragma once

#define QOR_EXPORT __attribute__((visibility("default")))
