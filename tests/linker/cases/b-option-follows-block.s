; -b NAME:@OTHER declares a block that follows another one: const starts where text ends.
; ARGS: -r -f bin -m -o a.hex -b text:800 -b const:@text main.o
; EXPECT-SYMBOL: __boot_entry 800
; EXPECT-SYMBOL: _table 803
; EXPECT-WORDS: a.bin 800: D048 0803 D1CA 0011 0022
	PUBLIC	__boot_entry
	PUBLIC	_table
	SEGMENT	CODE
__boot_entry
	LI	R0,_table
	RET
	SEGMENT	CONST
_table	DW	0x11,0x22
