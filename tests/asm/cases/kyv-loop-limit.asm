; A $DO ... $LOOP that never ends stops after 1000 iterations, and its $DO is reported open after the last line (the END kyvasm appends).
; ARGS: -t QORB620
; EXPECT-ERROR: 8: MACRO: maximum loop iterations reached (1000)
; EXPECT-ERROR: 10: MACRO: $DO, no matching $LOOP
	ORG	0x10
$DO
	RET
$LOOP 1
	END
