; -b NAME:ADDR.SIZE limits a block: a block that uses fewer words is taken as using them all, so
; the block that follows it starts after the limit.
; ARGS: -r -f bin -m -o a.hex -b text:800.10 -b const:@text main.o
; EXPECT-SYMBOL: _table 810
; EXPECT-LINE: a.mp:             text     800     10        16 words (CON,REL,ROM)
	PUBLIC	__boot_entry
	PUBLIC	_table
	SEGMENT	CODE
__boot_entry
	LI	R0,_table
	RET
	SEGMENT	CONST
_table	DW	0x11,0x22
