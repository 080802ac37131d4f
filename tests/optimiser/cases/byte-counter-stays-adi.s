; A char counted down in the byte register R4L: DJNZ and SBI take only word registers, so with
; every pass on the loop keeps its ADI of -1 and its JNZ.
; ARGS: --level -1
; EXPECT-OUTPUT: \tLI\tR4L,3
; EXPECT-OUTPUT: \tADI\tR4L,-1
; EXPECT-OUTPUT: \tJNZ\tL1
; EXPECT-NO-OUTPUT: \tDJNZ\tR4L,L1
; EXPECT-NO-OUTPUT: \tSBI\tR4L,1
	EXTRN	_a0
	PUBLIC	_f
	.area	text
	.dbfile	byte.c
	.dbfunc e f _f fI
_f
	.dbline	1
	LI	R4L,3
L1
	LI	R1,_a0
	LX	R5,DP0+R1
	ADI	R5,3
	STX	R5,DP0+R1
	ADI	R4L,-1
	JNZ	L1
	LI	R0,0
	XRET
	.dbend
