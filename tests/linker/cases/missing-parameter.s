; An option whose parameter is missing (the next argument is an option) is refused.
; ARGS: -o -r main.o
; EXPECT-OUTPUT: Missing parameter for -o
