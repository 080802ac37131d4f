; -f takes a list of formats: bin writes the binary image, flathex the same words as Intel HEX
; from address 0 on (byte addresses, twice the word address), and the default qorhex is not
; written.
; ARGS: -r -f bin,flathex -o a.hex main.o
; EXPECT-WORDS: a.bin 0: FFFF FFFF
; EXPECT-WORDS: a.bin 400: 1111 2222
; EXPECT-WORDS: a.hex 0: FFFF FFFF
; EXPECT-WORDS: a.hex 400: 1111 2222
; EXPECT-SAME-IMAGE: a.bin a.hex
	PUBLIC	__boot_entry
	SEGMENT	CODE
__boot_entry
	DW	0x1111,0x2222
