; A -b parameter without its address is refused before anything is linked, with the system's
; message for a bad block and then the option's.
; KNOWN-FAULT: kyvbind says "Bad block placement: text", where the system's message is "Bad Block Specification: text"
; ARGS: -r -f bin -o a.hex -b text main.o
; EXPECT-OUTPUT: Bad Block Specification: text
; EXPECT-OUTPUT: Unknown argument -b
