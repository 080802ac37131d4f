; Code behind an unconditional jump that no label reaches is removed at level 4, with a warning
; at its C line.
; ARGS: --level 4
; EXPECT-DIAGNOSTIC: !W unreachable-code-removed.c(1): Useless or unreachable code removed
; EXPECT-OUTPUT: \tLI\tR0,1
; EXPECT-OUTPUT: L9
; EXPECT-NO-OUTPUT: \tLI\tR0,2
	PUBLIC	_f
	.area	text
	.dbfile	unreach.c
	.dbfunc e f _f fI
_f
	.dbline	1
	LI	R0,1
	SJMP	L9
	LI	R0,2
L9
	XRET
	.dbend
