; -w ADDR:LIST writes words into the image after the objects: a hex word, the image size (#) and
; a 32-bit value (1234L, high word first).
; ARGS: -r -f bin -o a.hex -w 10:4B45,#,1234L main.o
; EXPECT-WORDS: a.bin 10: 4B45 0403 0000 1234
; EXPECT-LOG: 0010 = 4B45
	PUBLIC	__boot_entry
	SEGMENT	CODE
__boot_entry
	DW	0x1111
