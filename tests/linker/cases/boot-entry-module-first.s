; The module that defines __boot_entry goes to the head of the module list, and so first into
; every segment, wherever its object stands on the command line.
; ARGS: -r -f bin -m -o a.hex helper.o main.o
; EXPECT-SYMBOL: __boot_entry 400
; EXPECT-SYMBOL: _helper 403
; EXPECT-LINE: a.mp:    00400 0003 main.o:main.s
; EXPECT-LINE: a.mp:    00403 0003 helper.o:helper.s
; EXPECT-LOG: Found __boot_entry in Module main.o$main.s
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
