; A value copied from register to register on its way to the result (LW R5,R4, then LW R0,R5)
; is computed in the result register itself, and the copies go.
; EXPECT-TEXT: \tPUBLIC\t_f
; EXPECT-TEXT: \t.area\ttext
; EXPECT-TEXT: \t.dbfile\tcopies.c
; EXPECT-TEXT: \t.dbfunc e f _f fI
; EXPECT-TEXT: _f
; EXPECT-TEXT: \t.dbline\t1
; EXPECT-TEXT: \tLXS\tR0,BP+2
; EXPECT-TEXT: \tADI\tR0,1
; EXPECT-TEXT: \tXRET
; EXPECT-TEXT: \t.dbend
	PUBLIC	_f
	.area	text
	.dbfile	copies.c
	.dbfunc e f _f fI
_f
	.dbline	1
	LXS	R4,BP+2
	LW	R5,R4
	ADI	R5,1
	LW	R0,R5
	XRET
	.dbend
