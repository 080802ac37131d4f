; At the default level 2 the unreachable-code step is off: code behind an unconditional jump
; stays, and nothing is reported.
; EXPECT-OUTPUT: \tSJMP\tL9
; EXPECT-OUTPUT: \tLI\tR0,2
; EXPECT-OUTPUT: L9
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
