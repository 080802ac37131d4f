; A patch word beyond the end of the code fails the link with its address and the image's end,
; rather than being left out unnoticed.
; ARGS: -r -f bin -o a.hex -w 401:1234 main.o
; EXPECT-OUTPUT: Error: Patch at 0401 outside Image (0401)
; EXPECT-NO-FILE: a.bin
	PUBLIC	__boot_entry
	SEGMENT	CODE
__boot_entry
	DW	0x1111
