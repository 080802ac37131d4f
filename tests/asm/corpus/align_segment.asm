; ALIGN as the last code statement before a switch to another segment.
	ORG	11h
	ALIGN
	SEGMENT	IDATA
VAR	DS	2
