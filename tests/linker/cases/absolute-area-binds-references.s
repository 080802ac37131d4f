; An area at a fixed address (org 0010) is placed as it is, and its references bind the modules
; that define them: _handler's module is linked after the boot module and its address written
; into the vector.
; ARGS: -r -o a.bin -f bin,flathex m.o h.o
; EXPECT-WORDS: a.bin 10: 0402 BBBB
; EXPECT-WORDS: a.bin 400: 1111 2222 4848
; EXPECT-WORDS: a.hex 10: 0402 BBBB
; EXPECT-WORDS: a.hex 400: 1111 2222 4848
; EXPECT-SAME-IMAGE: a.bin a.hex
; FILE: m.o
XH
H 02 areas 0002 global symbols
M m.s
S _handler Ref0000
A text size 0002 flags 00
S __boot_entry Def0000
A vec size 0002 flags 00 org 0010
V 000000 1111
V 000002 2222
V 010020 0000 RW0000
V 010022 BBBB
; FILE: h.o
XH
H 01 areas 0001 global symbols
M h.s
A text size 0001 flags 00
S _handler Def0000
V 000000 4848
