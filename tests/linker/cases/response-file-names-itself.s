; A response file that names itself ends at the bound on response files, with a message that
; says so.
; ARGS: @loop.txt
; EXPECT-OUTPUT: Too many response files (more than 16, one naming itself?): @loop.txt
; FILE: loop.txt
-r
@loop.txt
