; .area belongs to relocatable sources; an absolute one places code with SEGMENT.
; ARGS: -t QORB620
; EXPECT-ERROR: 5: .area not supported by absolute assemblies, use SEGMENT
	ORG	0x10
	.area	text
	RET
	END
