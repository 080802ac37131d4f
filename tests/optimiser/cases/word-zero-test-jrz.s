; An int tested against 0 and a jump on the result become one JRZ on the register.
; ARGS: --level -1
; EXPECT-OUTPUT: \tLI\tR0,1
; EXPECT-OUTPUT: \tJRZ\tR4,L2
; EXPECT-NO-OUTPUT: \tCPI\tR4,0
	PUBLIC	_f
	.area	text
	.dbfile	wordz.c
	.dbfunc e f _f fI
_f
	.dbline	1
	LXS	R4,BP+2
	LI	R0,1
	CPI	R4,0
	JZ	L2
	LI	R0,2
L2
	XRET
	.dbend
