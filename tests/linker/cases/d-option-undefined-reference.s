; -d NAME:@SYMBOL needs the symbol to exist when the option is read.
; ARGS: -r -f bin -o a.hex -d _top:@__stack_end main.o
; EXPECT-OUTPUT: Undefined Reference: __stack_end
; EXPECT-OUTPUT: Unknown argument -d
