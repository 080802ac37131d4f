; $ELSIF: the first true branch is assembled, the others are listed without an address.
; ARGS: -t QORB620
; EXPECT-LISTING: 00010\t0002 \t\tLI\tR0,2
; EXPECT-LISTING: \t\t\tLI\tR0,1
; EXPECT-LISTING: \t\t\tLI\tR0,3
; EXPECT-LISTING: \t\t\tLI\tR0,4
; EXPECT-LISTING: 00011\tD1CA \t\tRET
	ORG	0x10
X	EQU	2
$IF X==1
	LI	R0,1
$ELSIF X==2
	LI	R0,2
$ELSIF X==2
	LI	R0,3
$ELSE
	LI	R0,4
$ENDIF
	RET
	END
