; A response file that cannot be read ends the link before it starts.
; ARGS: -r @nothere.txt
; EXPECT-OUTPUT: File @nothere.txt not found
; EXPECT-NO-FILE: a.link
