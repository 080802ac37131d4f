; A reference nothing defines fails the link: the undefined symbols are listed on standard
; output and no image is written.
; ARGS: -r -f bin -o a.hex main.o
; EXPECT-OUTPUT: The following 1 symbols are undefined:
; EXPECT-OUTPUT: _helper
; EXPECT-NO-FILE: a.bin
	PUBLIC	__boot_entry
	EXTRN	_helper
	SEGMENT	CODE
__boot_entry
	LCALL	_helper
	RET
