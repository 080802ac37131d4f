; The source export of an output whose name has no letters still gets a label an assembler
; takes: "image".
; ARGS: -r -f zasm -o 123.bin main.o
; EXPECT-LINE: 123.z.s: image:
; EXPECT-LINE: 123.z.s: \tPUBLIC\timage
	PUBLIC	__boot_entry
	SEGMENT	CODE
__boot_entry
	DW	0x1111,0x2222
