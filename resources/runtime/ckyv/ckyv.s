; ckyv: the C run-time library, which the build's optimiser reads and Kyvbind adds to every link.
; Compiled C code calls run-time routines where the chip lacks the extended stack instructions
; (__XCALL, __XRET, __XPUSHR0 ... __XPOPBP, __UMUL and the others the C compiler names); they come
; with the C compiler, not with this installation, so this library holds none: the link of such a
; program names each routine it misses as undefined. Programs in assembler, and C programs for
; chips with the extended stack instructions, need nothing from it.
