; @FILE reads arguments from a file, one a line; blanks around a line are not part of it.
; ARGS: @args.txt
; EXPECT-WORDS: a.bin 400: 1111
	PUBLIC	__boot_entry
	SEGMENT	CODE
__boot_entry
	DW	0x1111
; FILE: args.txt
  -r
-f	
 bin
-o
a.hex
main.o  
