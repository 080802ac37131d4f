; An $INCLUDE of a file that does not exist stops the assembly at that line.
; ARGS: -E
; EXPECT-ERROR: 5: MISSING.INC: Cannot find include file, Kyv assembly stopped
; EXPECT-OUTPUT: 5 -1 - $INCLUDE missing.inc
$INCLUDE missing.inc
	RET
