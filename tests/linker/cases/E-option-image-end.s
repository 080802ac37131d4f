; -E forces the image to an absolute size: the binary reaches the end address, filled up to the
; two checksum words at its end.
; ARGS: -r -f bin -o a.hex -E 500 main.o
; EXPECT-WORDS: a.bin 4FD: FFFF
	PUBLIC	__boot_entry
	SEGMENT	CODE
__boot_entry
	DW	0x1111
