; -F sets the word the image's unused words hold; a value of one or two digits is a byte that
; fills both halves of the word.
; ARGS: -r -f bin -F 5A -o a.hex main.o
; EXPECT-WORDS: a.bin 0: 5A5A 5A5A
; EXPECT-WORDS: a.bin 3FF: 5A5A 1111
	PUBLIC	__boot_entry
	SEGMENT	CODE
__boot_entry
	DW	0x1111
