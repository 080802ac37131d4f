; -b NAME:ADDR declares a block at a fixed address: the code segment text moves to 800, and the
; map lists it under the user base addresses.
; ARGS: -r -f bin -m -o a.hex -b text:800 main.o
; EXPECT-SYMBOL: __boot_entry 800
; EXPECT-SYMBOL: _next 801
; EXPECT-WORDS: a.bin 800: 0801 D1CA
; EXPECT-LINE: a.mp: text = 0x800
	PUBLIC	__boot_entry
	PUBLIC	_next
	SEGMENT	CODE
__boot_entry
	DW	_next
_next
	RET
