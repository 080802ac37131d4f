; A fixup scale *S keeps the high word of the address: _far lies at 12345, so the word becomes 1.
; ARGS: -r -f bin -b far:12345 -o a.hex b.o f.o
; EXPECT-WORDS: a.bin 400: 1111 0001
; FILE: b.o
XH
H 01 areas 0002 global symbols
M b.s
S _far Ref0000
A text size 0002 flags 00
S __boot_entry Def0000
V 000000 1111
V 000002 0000 RW0000 *S
; FILE: f.o
XH
H 01 areas 0001 global symbols
M f.s
A far size 0001 flags 00
S _far Def0000
V 000000 4444
