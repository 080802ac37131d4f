; __rdt0() expands to code that leaves 0 or 1 in R0 on two paths joined at its own label XX1:
; following the registers over the whole function, the 0 of one path is no constant behind the
; join, so the 1 and the sum that reads R0 stay.
; ARGS: --level 4
; EXPECT-OUTPUT: \tRDT0
; EXPECT-OUTPUT: \tCLRW\tR0
; EXPECT-OUTPUT: \tJZ\tXX1
; EXPECT-OUTPUT: \tLI\tR0,1
; EXPECT-OUTPUT: XX1
; EXPECT-OUTPUT: \tADD\tR4,R0
; EXPECT-OUTPUT: \tLW\tR0,R4
	EXTRN	__rdt0
	PUBLIC	_f
	.area	text
	.dbfile	rdt.c
	.dbfunc e f _f fI
_f
	.dbline	1
; return k + __rdt0();
	XCALL	__rdt0
	LXS	R4,BP+2
	ADD	R4,R0
	LW	R0,R4
	XRET
	.dbend
