; A block declared twice is refused; the message has no line end of its own, so the option's
; message follows on the same line.
; ARGS: -r -f bin -o a.hex -b text:800 -b text:900 main.o
; EXPECT-OUTPUT: Duplicate Block: textUnknown argument -b
