; Without -r the start object crtkyv.o is linked first; when it cannot be opened the link fails
; at once.
; ARGS: -f bin -o a.hex main.o
; EXPECT-OUTPUT: Can't open crtkyv.o
; EXPECT-NO-FILE: a.bin
	PUBLIC	__boot_entry
	SEGMENT	CODE
__boot_entry
	DW	0x1111
