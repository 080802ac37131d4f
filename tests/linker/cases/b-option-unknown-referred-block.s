; A block may follow only a block declared before it.
; ARGS: -r -f bin -o a.hex -b const:@text main.o
; EXPECT-OUTPUT: Referred block not specified: text
; EXPECT-OUTPUT: Unknown argument -b
