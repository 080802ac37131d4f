; An object that cannot be opened fails the link, and no image is written.
; ARGS: -r -f bin -o a.hex main.o gone.o
; EXPECT-OUTPUT: Unable to open gone.o
; EXPECT-NO-FILE: a.bin
; EXPECT-LOG: Unable to open gone.o
	PUBLIC	__boot_entry
	SEGMENT	CODE
__boot_entry
	DW	0x1111
