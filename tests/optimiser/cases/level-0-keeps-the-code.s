; Level 0 switches the passes off: a constant loaded only for a compare keeps its LI and CMP.
; ARGS: --level 0
; EXPECT-OUTPUT: \tLI\tR4,300
; EXPECT-OUTPUT: \tCMP\tR1,R4
; EXPECT-NO-OUTPUT: \tCPI\tR1,300
	PUBLIC	_f
	.area	text
	.dbfile	level0.c
	.dbfunc e f _f fI
_f
	.dbline	3
	LI	R0,0
	LI	R4,300
	CMP	R1,R4
	JZ	L2
	LI	R0,1
L2
	.dbline	4
	XRET
	.dbend
