; A symbol that a second module defines again is an error of the link, not only of the file:
; the program must not be linked silently with one of the two. The message names both modules
; and the object's line, and no image is written.
; ARGS: -r -f bin -o a.hex main.o helper.o again.o
; EXPECT-OUTPUT: again.o[6]: eDuplicateSymbol Symbol _helper(again.o$again.s) already defined in helper.o$helper.s[helper.s]
; EXPECT-NO-FILE: a.bin
	PUBLIC	__boot_entry
	EXTRN	_helper
	SEGMENT	CODE
__boot_entry
	LCALL	_helper
	RET
; FILE: helper.s
	PUBLIC	_helper
	SEGMENT	CODE
_helper
	LI	R0,0x1234
	RET
; FILE: again.s
	PUBLIC	_helper
	SEGMENT	CODE
_helper
	LI	R0,0x5678
	RET
