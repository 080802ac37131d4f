; A second definition of a macro name is refused; the first stays in force.
; ARGS: -E
; EXPECT-ERROR: 9: $MACRO, redefinition
; EXPECT-OUTPUT: 12 7 G \tDW\t1
	ORG	0x10
$MACRO M
	DW	1
$ENDMACRO
$MACRO M
	DW	2
$ENDMACRO
	M
