; In a relocatable source .area still works, with a warning that SEGMENT is the form to use.
; ARGS: -t QORB620
; EXPECT-WARNING: 5: .area is obsolete, please use SEGMENT
; EXPECT-OBJECT: A text size 0001 flags 00
	.area	text
	RET
