; -d NAME:VALUE defines a symbol of a hex value that the objects may refer to; the map lists it
; under the user definitions.
; ARGS: -r -f bin -m -o a.hex -d _limit:1234 main.o
; EXPECT-WORDS: a.bin 400: 1234
; EXPECT-LINE: a.mp: _limit = 0x1234
	PUBLIC	__boot_entry
	EXTRN	_limit
	SEGMENT	CODE
__boot_entry
	DW	_limit
	RET
