; A $LOOP without its $DO.
; ARGS: -t QORB620
; EXPECT-ERROR: 5: MACRO: no matching $DO for $LOOP
	ORG	0x10
$LOOP 0
	END
