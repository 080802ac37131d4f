; -f zasm exports the compressed image as assembler source, its length in words (19 for the
; 38 bytes the image compresses to) and its words; -S names its label, from which the length
; symbol is named too.
; ARGS: -r -f zasm -S fw -o a.hex main.o
; EXPECT-LINE: a.z.s: fw_LEN\tequ\t19
; EXPECT-LINE: a.z.s: fw:
; EXPECT-LINE: a.z.s: \tPUBLIC\tfw
	PUBLIC	__boot_entry
	SEGMENT	CODE
__boot_entry
	DW	0x1111,0x2222
