; $WARNING sets the warning level; a level outside 0 to 3 is taken as 3, with a warning.
; ARGS: -t QORB620
; EXPECT-WARNING: 5: $WARNING: allowed levels are 0 to 3, assuming 3 (all warnings)
	ORG	0x10
$WARNING 7
	RET
	END
