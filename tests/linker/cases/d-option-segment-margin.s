; -d NAME:@SYMBOL takes the value of a symbol known by then, such as the end margin of a block
; declared by -b before it.
; ARGS: -r -f bin -m -o a.hex -b stack:8000.100 -d _top:@__stack_end main.o
; EXPECT-WORDS: a.bin 400: 8100
; EXPECT-LINE: a.mp: _top = 0x8100
	PUBLIC	__boot_entry
	EXTRN	_top
	SEGMENT	CODE
__boot_entry
	DW	_top
	RET
