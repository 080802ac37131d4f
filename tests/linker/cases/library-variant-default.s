; Without -t no conditioned variant can be chosen: each is skipped with a log line, and the
; "<default>" variant that ends the group is taken.
; ARGS: -r -f bin -o a.hex main.o libv.a
; EXPECT-WORDS: a.bin 402: 0003
; EXPECT-LOG: Skipped Variant libv.a$vsel.s _TARGET_IC==C2??
; EXPECT-LOG: Used Variant libv.a$vsel.s <default>
	PUBLIC	__boot_entry
	EXTRN	_vsel
	SEGMENT	CODE
__boot_entry
	LCALL	_vsel
; FILE: libv.a
.start
XH
H 01 areas 0001 global symbols
M vsel.s _TARGET_IC==C2??
A text size 0001 flags 00
S _vsel Def0000
V 000000 0001
.end
.start
XH
H 01 areas 0001 global symbols
M vsel.s <default>
A text size 0001 flags 00
S _vsel Def0000
V 000000 0003
.end
