; A relocatable module: areas, publics and externals, far addresses, functions with
; parameters and locals, calls through a register-mapped wrapper, FATAL and the 32-bit loads.
	EXTRN	EXT
	EXTRN	_F$R4R5R6$R1R2R3
	PUBLIC	ENTRY
	.area	const
TABLE	DW	1,2,3
	DW	EXT,EXT$SEGMENT$
	DW	ENTRY
	DD	EXT
	.area	text
ENTRY	LI	R3,5
	LIW	0x12,TABLE$OFFSET$
	LIW	0x13,TABLE$SEGMENT$
	DLI	DR1,EXT
	DLI	DR2,0x12345678
	LCALL	F(R4=X,R5:R6=Y{R1-R3})
	LCALL	EXT
	SJMP	ENTRY
	JMP	ENTRY
	.area	PUSH	const
	DW	4
	.area	POP
SUM	XFUNC	A,B:L
	LOCAL	T,U
	LXS	R1,A
	STXS	R2,T
	LI	R1,B
	DLXS	DR2,B
	XRET
	XRET	3
	XRET	$SZPARAM
	XRET	FAR_FRAME
	ENDFUNC
	FATAL	'stop'
	ALIGN	RCALL
	RCALL	R2
	RET
FAR_FRAME	EQU	300
	END
