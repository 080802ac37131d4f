; Without -b the code segment text starts at 400 and idata (a RAM variable's initial values)
; follows it; data and bss, the RAM segments, are placed from 0 on, bss right after data.
; ARGS: -r -f bin -m -o a.hex main.o
; EXPECT-SYMBOL: __boot_entry 400
; EXPECT-SYMBOL: _var 0
; EXPECT-SYMBOL: _buf 2
; EXPECT-LINE: a.mp:             text     400      3         3 words (CON,REL,ROM)
; EXPECT-LINE: a.mp:            idata     403      2         2 words (CON,REL,ROM)
; EXPECT-LINE: a.mp:             data       0      2         2 words (CON,REL,RAM)
; EXPECT-LINE: a.mp:              bss       2      4         4 words (CON,REL,RAM)
	PUBLIC	__boot_entry
	PUBLIC	_var
	PUBLIC	_buf
	SEGMENT	CODE
__boot_entry
	LI	R0,_buf
	RET
	SEGMENT	ROMVAR
	DW	7,8
	SEGMENT	RAMVAR
_var	DS	2
	SEGMENT	XDATA
_buf	DS	4
