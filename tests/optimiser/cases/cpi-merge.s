; LI/CMP merged into CPI: a constant loaded into a register only to be compared is compared as
; an immediate, and its load goes.
; ARGS: --pass CpiMerge
; EXPECT-TEXT: \tPUBLIC\t_f
; EXPECT-TEXT: \t.area\ttext
; EXPECT-TEXT: \t.dbfile\tcpimerge.c
; EXPECT-TEXT: \t.dbfunc e f _f fI
; EXPECT-TEXT: _f
; EXPECT-TEXT: \t.dbline\t3
; EXPECT-TEXT: \tLI\tR0,0
; EXPECT-TEXT: \tCPI\tR1,300
; EXPECT-TEXT: \tJZ\tL2
; EXPECT-TEXT: \tLI\tR0,1
; EXPECT-TEXT: L2
; EXPECT-TEXT: \t.dbline\t4
; EXPECT-TEXT: \tXRET
; EXPECT-TEXT: \t.dbend
	PUBLIC	_f
	.area	text
	.dbfile	cpimerge.c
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
