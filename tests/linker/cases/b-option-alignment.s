; A -b name ending in *4 aligns every module's area in the block to 4 words: the 3-word module
; is padded to 4, so the next one starts at 804.
; ARGS: -r -f bin -m -o a.hex -b text*4:800 main.o helper.o
; EXPECT-SYMBOL: _helper 804
; EXPECT-LOG: main.o$main.s: Aligning Segment text by 1 to 4 Words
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
	RET
