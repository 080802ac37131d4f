; A library named by -l (lib NAME .a, looked for in the -L folders) gives the link only the
; modules that something refers to: _helper's module, not _spare's.
; ARGS: -r -f bin -m -o a.hex -L lib -lm main.o
; EXPECT-SYMBOL: _helper 402
; EXPECT-WORDS: a.bin 400: D0CF 0402 4848
; EXPECT-LINE: a.mp:    libm.a:used.s
; EXPECT-NO-LINE: a.mp:    libm.a:spare.s
	PUBLIC	__boot_entry
	EXTRN	_helper
	SEGMENT	CODE
__boot_entry
	LCALL	_helper
; FILE: lib/libm.a
.start
XH
H 01 areas 0001 global symbols
M used.s
A text size 0001 flags 00
S _helper Def0000
V 000000 4848
.end
.start
XH
H 01 areas 0001 global symbols
M spare.s
A text size 0001 flags 00
S _spare Def0000
V 000000 5353
.end
