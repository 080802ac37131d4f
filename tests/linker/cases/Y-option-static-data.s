; -Y NAME:LIST makes a symbol whose words are the list, in a module of its own that is linked
; when something refers to the symbol.
; ARGS: -r -f bin -m -o a.hex -Y _table:1,2,3 main.o
; EXPECT-SYMBOL: _table 401
; EXPECT-WORDS: a.bin 400: 0401 0001 0002 0003
	PUBLIC	__boot_entry
	EXTRN	_table
	SEGMENT	CODE
__boot_entry
	DW	_table
