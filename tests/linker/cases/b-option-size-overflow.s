; A block that needs more words than its -b size allows is reported on standard output with its
; words used and its limit.
; ARGS: -r -f bin -o a.hex -b text:800.2 main.o
; EXPECT-OUTPUT: Segment text Overflow (3/2)
	PUBLIC	__boot_entry
	SEGMENT	CODE
__boot_entry
	LI	R0,0x1234
	RET
