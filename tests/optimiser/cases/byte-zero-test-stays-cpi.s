; A char in the byte register R4L tested against 0: JRZ takes only word registers, so with every
; pass on the compare and its jump stay.
; ARGS: --level -1
; EXPECT-OUTPUT: \tCPI\tR4L,0
; EXPECT-OUTPUT: \tJZ\tL2
; EXPECT-NO-OUTPUT: \tJRZ\tR4L,L2
; EXPECT-NO-OUTPUT: \tJRZ\tR4,L2
	PUBLIC	_f
	.area	text
	.dbfile	bytez.c
	.dbfunc e f _f fI
_f
	.dbline	1
	LXS	R4,BP+2
	LI	R0,1
	CPI	R4L,0
	JZ	L2
	LI	R0,2
L2
	XRET
	.dbend
