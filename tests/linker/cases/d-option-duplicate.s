; A -d name defined twice is refused before anything is linked; the message shows the second
; definition.
; ARGS: -r -f bin -o a.hex -d _x:1 -d _x:2 main.o
; EXPECT-OUTPUT: Duplicate Definition: _x:2
; EXPECT-OUTPUT: Unknown argument -d
