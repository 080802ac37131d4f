; EQU gives a name one value for good: a second EQU of it is an error. SET may give a name
; a new value, and a statement after it reads the last one.
; ARGS: -t QORB620
; EXPECT-ERROR: 8: A: Symbol already defined
; EXPECT-LISTING: 00010\t0002 \t\tLI\tR0,B
	ORG	0x10
A	EQU	1
A	EQU	2
B	SET	1
B	SET	2
	LI	R0,B
	END
