; -P makes the binary a multiple of the page size in bytes (decimal): 806 bytes of image grow to
; 2000 (hex), whose last words before the two checksum words are fill.
; ARGS: -r -f bin -o a.hex -P 4096 main.o
; EXPECT-WORDS: a.bin FFD: FFFF
	PUBLIC	__boot_entry
	SEGMENT	CODE
__boot_entry
	DW	0x1111
