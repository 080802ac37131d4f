; LI offsets folded into LX/STX displacements: two loads of one array at constant offsets through
; R1 become one load of its address and displacements in the accesses.
; ARGS: --pass LiFold
; EXPECT-TEXT: \tPUBLIC\t_f
; EXPECT-TEXT: \tEXTRN\t_a
; EXPECT-TEXT: \t.area\ttext
; EXPECT-TEXT: \t.dbfile\tlifold.c
; EXPECT-TEXT: \t.dbfunc e f _f fI
; EXPECT-TEXT: _f
; EXPECT-TEXT: \t.dbline\t3
; EXPECT-TEXT: \tLI\tR1,_a
; EXPECT-TEXT: \tLX\tR0,DP0+R1+2
; EXPECT-TEXT: \tLX\tR4,DP0+R1+4
; EXPECT-TEXT: \tADD\tR0,R4
; EXPECT-TEXT: \t.dbline\t4
; EXPECT-TEXT: \tXRET
; EXPECT-TEXT: \t.dbend
	PUBLIC	_f
	EXTRN	_a
	.area	text
	.dbfile	lifold.c
	.dbfunc e f _f fI
_f
	.dbline	3
	LI	R1,_a+2
	LX	R0,DP0+R1
	LI	R1,_a+4
	LX	R4,DP0+R1
	ADD	R0,R4
	.dbline	4
	XRET
	.dbend
