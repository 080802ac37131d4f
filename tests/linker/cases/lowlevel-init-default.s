; A start object (-u) that refers to __lowlevel_init and defines __lowlevel_init_default: with no
; other definition, the default routine is linked under both names.
; ARGS: -u crt.o -f bin -m -o a.hex
; EXPECT-WORDS: a.bin 400: D0CF 0403
; EXPECT-LOG: Aliasing __lowlevel_init_default to __lowlevel_init!!!
; FILE: crt.s
	PUBLIC	__boot_entry
	PUBLIC	__lowlevel_init_default
	EXTRN	__lowlevel_init
	SEGMENT	CODE
__boot_entry
	LCALL	__lowlevel_init
	RET
__lowlevel_init_default
	RET
