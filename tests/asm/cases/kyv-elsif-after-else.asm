; An $ELSIF after the $ELSE of its $IF is ignored, with a warning at the $IF.
; ARGS: -t QORB620
; EXPECT-WARNING: 6: $elsif after $else: ignored
; EXPECT-LISTING: 00010\tD1CA \t\tRET
	ORG	0x10
$IF 0
	LI	R0,1
$ELSE
	RET
$ELSIF 1
	LI	R0,2
$ENDIF
	END
