; --relocatable assembles a source of any name into a relocatable object: SEGMENT CODE opens
; the text area, which holds the one word.
; ARGS: -t QORB620 --relocatable
; EXPECT-OBJECT: A text size 0001 flags 00
	SEGMENT	CODE
	RET
