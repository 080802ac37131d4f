; Long-address accesses on Cxxx chips: an LX right after the LI of a static address takes the
; address itself (LXA); the accesses through R2 keep it, as two go through the register.
; ARGS: --cxxx --pass LongAccess
; EXPECT-TEXT: \tPUBLIC\t_f
; EXPECT-TEXT: \tEXTRN\t_buf
; EXPECT-TEXT: \t.area\ttext
; EXPECT-TEXT: \t.dbfile\tlongaccess.c
; EXPECT-TEXT: \t.dbfunc e f _f fI
; EXPECT-TEXT: _f
; EXPECT-TEXT: \t.dbline\t3
; EXPECT-TEXT: \tLI\tR1,_buf
; EXPECT-TEXT: \tLXA\tR0,DP0,_buf
; EXPECT-TEXT: \tLI\tR2,_buf
; EXPECT-TEXT: \tLX\tR4,DP0+R2
; EXPECT-TEXT: \tLX\tR5,DP0+R2
; EXPECT-TEXT: \tADD\tR4,R5
; EXPECT-TEXT: \tADD\tR0,R4
; EXPECT-TEXT: \t.dbline\t4
; EXPECT-TEXT: \tXRET
; EXPECT-TEXT: \t.dbend
	PUBLIC	_f
	EXTRN	_buf
	.area	text
	.dbfile	longaccess.c
	.dbfunc e f _f fI
_f
	.dbline	3
	LI	R1,_buf
	LX	R0,DP0+R1
	LI	R2,_buf
	LX	R4,DP0+R2
	LX	R5,DP0+R2
	ADD	R4,R5
	ADD	R0,R4
	.dbline	4
	XRET
	.dbend
