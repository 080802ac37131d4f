; Names differ by case: _Value and _value are two symbols of two modules, both linked.
; ARGS: -r -f bin -m -o a.hex main.o upper.o lower.o
; EXPECT-SYMBOL: _Value 403
; EXPECT-SYMBOL: _value 404
; EXPECT-WORDS: a.bin 400: 0403 0404 D1CA 0001 0002
	PUBLIC	__boot_entry
	EXTRN	_Value
	EXTRN	_value
	SEGMENT	CODE
__boot_entry
	DW	_Value
	DW	_value
	RET
; FILE: upper.s
	PUBLIC	_Value
	SEGMENT	CODE
_Value	DW	1
; FILE: lower.s
	PUBLIC	_value
	SEGMENT	CODE
_value	DW	2
