; -W 0 keeps only the warnings of level 0: the $ELSIF after $ELSE (level 1) is not reported.
; ARGS: -t QORB620 -W 0
	ORG	0x10
$IF 0
	LI	R0,1
$ELSE
	RET
$ELSIF 1
	LI	R0,2
$ENDIF
	END
