; Lines of a module out of their order (data before the module's areas) fail with eWrongState,
; reported once for the module however many lines follow.
; ARGS: -r -f bin -o a.hex bad.o
; EXPECT-OUTPUT: bad.o[3]: eWrongState V 000000 1111
; EXPECT-NO-FILE: a.bin
; FILE: bad.o
XH
H 01 areas 0001 global symbols
V 000000 1111
V 000002 2222
M b.s
