; An option kyvbind does not know is refused, and nothing is linked.
; ARGS: -r -Q main.o
; EXPECT-OUTPUT: Unknown argument -Q
; EXPECT-NO-FILE: a.link
