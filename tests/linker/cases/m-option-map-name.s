; -m with a name writes the map under that name; the log takes the output's name with .link.
; ARGS: -r -f bin -m own.mp -o out.hex main.o
; EXPECT-SYMBOL: __boot_entry 400
; EXPECT-NO-FILE: out.mp
; EXPECT-LOG: Writing MapFile own.mp...
	PUBLIC	__boot_entry
	SEGMENT	CODE
__boot_entry
	DW	0x1111
