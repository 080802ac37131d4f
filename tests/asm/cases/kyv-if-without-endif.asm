; An $IF whose $ENDIF never comes is reported at the $IF.
; ARGS: -t QORB620
; EXPECT-ERROR: 5: $if/ifdef/ifndef, no matching $endif
	ORG	0x10
$IF 1
	RET
	END
