; Scrambled registers: the load of a value that a later POP takes into R1 is renamed to R1, and
; the POP with the use after it to the register the load had (R2).
; ARGS: --pass Scramble
; EXPECT-TEXT: \tPUBLIC\t_f
; EXPECT-TEXT: \t.area\ttext
; EXPECT-TEXT: \t.dbfile\tscramble.c
; EXPECT-TEXT: \t.dbfunc e f _f fI
; EXPECT-TEXT: _f
; EXPECT-TEXT: \t.dbline\t3
; EXPECT-TEXT: \tLI\tR1,5
; EXPECT-TEXT: \tPUSH\tR1
; EXPECT-TEXT: \tLI\tR4,7
; EXPECT-TEXT: \tSTX\tR4,DP0+R3
; EXPECT-TEXT: \tPOP\tR2
; EXPECT-TEXT: \tSTX\tR2,DP0+R3
; EXPECT-TEXT: \t.dbline\t4
; EXPECT-TEXT: \tXRET
; EXPECT-TEXT: \t.dbend
	PUBLIC	_f
	.area	text
	.dbfile	scramble.c
	.dbfunc e f _f fI
_f
	.dbline	3
	LI	R2,5
	PUSH	R2
	LI	R4,7
	STX	R4,DP0+R3
	POP	R1
	STX	R1,DP0+R3
	.dbline	4
	XRET
	.dbend
