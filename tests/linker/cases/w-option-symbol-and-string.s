; -w @SYMBOL:LIST writes at a symbol's address: a packed string, two characters a word, the
; first in the low byte.
; ARGS: -r -f bin -o a.hex -w @_name:[ABC] main.o
; EXPECT-WORDS: a.bin 401: 4241 0043
	PUBLIC	__boot_entry
	PUBLIC	_name
	SEGMENT	CODE
__boot_entry
	DW	0x1111
_name	DW	0,0
