; A -b parameter without its address is refused before anything is linked, with the system's
; message for a bad block and then the option's.
; ARGS: -r -f bin -o a.hex -b text main.o
; EXPECT-OUTPUT: Bad block placement: text
; EXPECT-OUTPUT: Unknown argument -b
