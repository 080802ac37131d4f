; A word that refers to an address of 10000 or more cannot hold it: the fixup is reported with
; the module, the place and the symbol, and the link fails.
; ARGS: -r -f bin -b far:12345 -o a.hex main.o far.o
; EXPECT-OUTPUT: Fixup Overflow on external Symbol in main.o$main.s(text,00400+00000): Symbol _far (far.o$far.s,far,12345h,2)
	PUBLIC	__boot_entry
	EXTRN	_far
	SEGMENT	CODE
__boot_entry
	DW	_far
; FILE: far.o
XH
H 01 areas 0001 global symbols
M far.s
A far size 0001 flags 00
S _far Def0000
V 000000 4444
