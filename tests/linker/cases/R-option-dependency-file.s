; -R writes the dependency file: per module the symbols others use with the modules that use
; them, and the symbols nobody uses, each with the code only it needs.
; ARGS: -r -f bin -R -o a.hex main.o helper.o
; EXPECT-LINE: a.dep: helper.o$helper.s[helper.s]:
; EXPECT-LINE: a.dep:  _helper:
; EXPECT-LINE: a.dep:    main.o$main.s[main.s]
; EXPECT-LINE: a.dep: Unreferenced: _spare
; EXPECT-LINE: a.dep:    ==> _deep
	PUBLIC	__boot_entry
	EXTRN	_helper
	SEGMENT	CODE
__boot_entry
	LCALL	_helper
	RET
; FILE: helper.s
	PUBLIC	_helper
	PUBLIC	_spare
	PUBLIC	_deep
	SEGMENT	CODE
_helper
	RET
_spare
	LCALL	_deep
	RET
_deep
	RET
