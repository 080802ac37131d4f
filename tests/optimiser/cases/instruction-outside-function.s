; Instructions outside every function (hand-written code in the compiler's file) are kept as
; they are, with a warning without a line.
; EXPECT-DIAGNOSTIC: !W instruction-outside-function.c: instruction outside every function kept unchanged
; EXPECT-OUTPUT: _boot\tLI\tR1,1
; EXPECT-OUTPUT: \tXRET
; EXPECT-OUTPUT: _main
	PUBLIC	_main
	PUBLIC	_boot
	.area	text
	.dbfile	stray.c
_msg	DW	5
_boot	LI	R1,1
	XRET
	.dbfunc e main _main fI
_main
	.dbline	1
	LI	R0,2
	XRET
	.dbend
