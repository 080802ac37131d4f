; A word that is neither an instruction of the chip nor a directive.
; ARGS: -t QORB620
; EXPECT-ERROR: 5: FROBNICATE: Unknown statement for CPU QORB620
	ORG	0x10
	FROBNICATE	R0
	END
