; -W writes its words before the objects: where an object has words of its own, they win.
; ARGS: -r -f bin -o a.hex -W 10:AAAA -W 400:BBBB main.o
; EXPECT-WORDS: a.bin 10: AAAA
; EXPECT-WORDS: a.bin 400: 1111
	PUBLIC	__boot_entry
	SEGMENT	CODE
__boot_entry
	DW	0x1111
