; A link takes only the modules something refers to: __boot_entry's module is bound first and
; binds the module that defines _helper; the module of _unused, which nothing names, stays out of
; the image and of the map, though it comes first on the command line.
; ARGS: -r -f bin -m -o a.hex unused.o main.o helper.o
; EXPECT-SYMBOL: __boot_entry 400
; EXPECT-SYMBOL: _helper 403
; EXPECT-WORDS: a.bin 400: D0CF 0403 D1CA D048 1234 D1CA
; EXPECT-LINE: a.mp:    main.o:main.s
; EXPECT-LINE: a.mp:    helper.o:helper.s
; EXPECT-NO-LINE: a.mp:    unused.o:unused.s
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
; FILE: unused.s
	PUBLIC	_unused
	SEGMENT	CODE
_unused
	LI	R0,0x5555
	RET
