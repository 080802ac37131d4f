; The default format qorhex writes only the words the objects give, from the code's address on.
; ARGS: -r -o a.hex main.o
; EXPECT-WORDS: a.hex 400: 1111 2222
; EXPECT-NO-FILE: a.bin
	PUBLIC	__boot_entry
	SEGMENT	CODE
__boot_entry
	DW	0x1111,0x2222
