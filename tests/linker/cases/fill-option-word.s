; -F with four digits is a whole fill word.
; ARGS: -r -f bin -F 1234 -o a.hex main.o
; EXPECT-WORDS: a.bin 3FF: 1234 1111
	PUBLIC	__boot_entry
	SEGMENT	CODE
__boot_entry
	DW	0x1111
