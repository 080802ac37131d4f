; A counted loop on an int register: the decrement, the compare with 0 and the jump back become
; one DJNZ.
; ARGS: --pass jump-patterns
; EXPECT-OUTPUT: L1
; EXPECT-OUTPUT: \tADI\tR2,1
; EXPECT-OUTPUT: \tDJNZ\tR6,L1
; EXPECT-OUTPUT: \tXRET
; EXPECT-NO-OUTPUT: \tSBI\tR6,1
; EXPECT-NO-OUTPUT: \tCPI\tR6,0
	PUBLIC	_f
	.area	text
	.dbfile	loop.c
	.dbfunc e f _f fI
_f
	.dbline	1
	LI	R6,3
L1
	LX	R4,DP0+R1
	STX	R4,DP0+R2
	ADI	R1,1
	ADI	R2,1
	SBI	R6,1
	CPI	R6,0
	JNZ	L1
	XRET
	.dbend
