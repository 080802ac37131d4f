; -t gives the target text that chooses among a library module's variants: with C210 the first
; variant whose condition holds (C2??) is taken and the others are skipped silently.
; ARGS: -r -f bin -m -o a.hex -t C210 main.o libv.a
; EXPECT-WORDS: a.bin 402: 0001
; EXPECT-LINE: a.mp:    libv.a:vsel.s@_TARGET_IC==C2??
; EXPECT-LOG: Used Variant libv.a$vsel.s _TARGET_IC==C2??
	PUBLIC	__boot_entry
	EXTRN	_vsel
	SEGMENT	CODE
__boot_entry
	LCALL	_vsel
; FILE: libv.a
.version 5147
.start
XH
H 01 areas 0001 global symbols
M vsel.s _TARGET_IC==D???
A text size 0001 flags 00
S _vsel Def0000
V 000000 0002
.end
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
