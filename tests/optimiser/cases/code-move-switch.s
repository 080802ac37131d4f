; If/switch code move: a load that every case of a switch makes is also made in front of the
; jump through the table, where R2's old value is dead; the cases' own loads are left to the
; later passes.
; ARGS: --level 3 --pass CodeMove
; EXPECT-TEXT: \tPUBLIC\t_f
; EXPECT-TEXT: \t.area\ttext
; EXPECT-TEXT: \t.dbfile\tcodemove.c
; EXPECT-TEXT: \t.dbfunc e f _f fI
; EXPECT-TEXT: _f
; EXPECT-TEXT: \t.dbline\t3
; EXPECT-TEXT: \tLXS\tR1,BP+2
; EXPECT-TEXT: \tANI\tR1,1
; EXPECT-TEXT: \tLI\tR4,Ltab
; EXPECT-TEXT: \tADD\tR4,R1
; EXPECT-TEXT: \tLWI\tR4,R4
; EXPECT-TEXT: \tLI\tR2,10
; EXPECT-TEXT: \tRJMP\tR4
; EXPECT-TEXT: L3
; EXPECT-TEXT: \t.dbline\t5
; EXPECT-TEXT: \tLI\tR2,10
; EXPECT-TEXT: \tLW\tR0,R2
; EXPECT-TEXT: \tSJMP\tL9
; EXPECT-TEXT: L4
; EXPECT-TEXT: \t.dbline\t7
; EXPECT-TEXT: \tLI\tR2,10
; EXPECT-TEXT: \tADD\tR0,R2
; EXPECT-TEXT: L9
; EXPECT-TEXT: \t.dbline\t9
; EXPECT-TEXT: \tXRET
; EXPECT-TEXT: \t.dbend
; EXPECT-TEXT: \t.area\tconst
; EXPECT-TEXT: Ltab DW L3
; EXPECT-TEXT:  DW L4
	PUBLIC	_f
	.area	text
	.dbfile	codemove.c
	.dbfunc e f _f fI
_f
	.dbline	3
	LXS	R1,BP+2
	ANI	R1,1
	LI	R4,Ltab
	ADD	R4,R1
	LWI	R4,R4
	RJMP	R4
L3
	.dbline	5
	LI	R2,10
	LW	R0,R2
	SJMP	L9
L4
	.dbline	7
	LI	R2,10
	ADD	R0,R2
L9
	.dbline	9
	XRET
	.dbend
	.area	const
Ltab	DW	L3
	DW	L4
