; A switch through a table of case labels that nothing but the table names: every word of the
; table keeps its label, also where one table line holds several words (the table goes to the
; constants, written with blanks).
; ARGS: --level 4
; EXPECT-OUTPUT: L21
; EXPECT-OUTPUT: L22
; EXPECT-OUTPUT: L20 DW L21,L22
	PUBLIC	_sw
	.area	text
	.dbfile	sw.c
	.dbfunc e sw _sw fI
_sw
; int x -> BP+2
	.dbline	3
	LXS	R4,BP+2
	ANI	R4,1
	LI	R2,L20
	ADD	R2,R4
	LX	R2,DP1+R2
	RJMP	R2
L21
	LI	R0,5
	SJMP	L23
L22
	LI	R0,7
L23
	XRET
	.dbend
L20	DW	L21,L22
