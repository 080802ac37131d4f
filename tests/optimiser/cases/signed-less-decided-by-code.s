; A signed "<" of two ints (equal operands fail to L2, different signs decided by the sign
; tests) becomes a reversed unsigned compare whose "equal" also fails: JB and JZ to L2. The
; comment above it reads "<=", as a negated condition does; what the code says decides, never
; the comment.
; EXPECT-OUTPUT: L4
; EXPECT-OUTPUT: \tCMP\tR7,R6
; EXPECT-OUTPUT: \tJB\tL2
; EXPECT-OUTPUT: \tJZ\tL2
; EXPECT-OUTPUT: L1
; EXPECT-NO-OUTPUT: \tJAE\tL2
	PUBLIC	_f
	.area	text
	.dbfile	signed.c
	.dbfunc e f _f fI
_f
	.dbline	1
	LXS	R6,BP+2
	LXS	R7,BP+3
	ANI	R6,-32767
	ANI	R7,-32767
	.dbline	4
; if (!(b <= a))
	CMP	R6,R7
	JZ	L2
	CPI	R6,0
	JS	L3
	CPI	R7,0
	JS	L2
	SJMP	L4
L3
	CPI	R7,0
	JNS	L1
L4
	CMP	R6,R7
	JAE	L2
L1
	LI	R0,1
	SJMP	L5
L2
	LI	R0,2
L5
	XRET
	.dbend
