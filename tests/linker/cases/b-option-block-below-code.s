; A block that -b places below the code although its area comes after the code's in the object:
; the image holds both, the block's words at 10 and the code's at 400, with the gap filled. The
; flat Intel HEX file holds the same words as the binary, word for word.
; ARGS: -r -o a.bin -f bin,flathex -b vec:10 m.o
; EXPECT-WORDS: a.bin F: FFFF AAAA BBBB FFFF
; EXPECT-WORDS: a.bin 400: 1111 2222
; EXPECT-WORDS: a.hex F: FFFF AAAA BBBB FFFF
; EXPECT-WORDS: a.hex 400: 1111 2222
; EXPECT-SAME-IMAGE: a.bin a.hex
; FILE: m.o
XH
H 02 areas 0001 global symbols
M m.s
A text size 0002 flags 00
S __boot_entry Def0000
A vec size 0002 flags 00
V 000000 1111
V 000002 2222
V 010000 AAAA
V 010002 BBBB
