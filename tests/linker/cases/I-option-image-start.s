; -I gives the image start offset: the binary begins at that word address.
; ARGS: -r -f bin -o a.hex -I 400 main.o
; EXPECT-WORDS: a.bin 0: 1111 2222
	PUBLIC	__boot_entry
	SEGMENT	CODE
__boot_entry
	DW	0x1111,0x2222
