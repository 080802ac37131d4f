; -D NAME=VALUE defines a build symbol that the conditionals read.
; ARGS: -t QORB620 -D MODE=3
; EXPECT-LISTING: 00010\t0003 \t\tLI\tR0,3
; EXPECT-LISTING: \t\t\tLI\tR0,0
	ORG	0x10
$IF MODE==3
	LI	R0,3
$ELSE
	LI	R0,0
$ENDIF
	END
