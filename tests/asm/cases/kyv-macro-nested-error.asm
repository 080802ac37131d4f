; OUTER invokes INNER, whose body defines a label that the source defined already: the
; error names the line of the call, then the expansion and the invocation behind it.
; ARGS: -E
; EXPECT-ERROR: 15: TWICE: Symbol already defined
; EXPECT-ERROR: 15: Expanded from INNER in kyv-macro-nested-error.asm(10) to TWICE DW 1
; EXPECT-ERROR: 15: Invoked from OUTER in kyv-macro-nested-error.asm(12)
	ORG	0x10
TWICE	DW	0
$MACRO INNER
TWICE	DW	1
$ENDMACRO
$MACRO OUTER
	INNER
$ENDMACRO
	OUTER
