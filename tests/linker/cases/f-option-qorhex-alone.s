; qorhex cannot be written together with another format.
; ARGS: -r -f bin,qorhex -o a.hex main.o
; EXPECT-OUTPUT: qorhex Format can't be combined with other formats!
; EXPECT-OUTPUT: Unknown argument -f
