; A format name kyvbind does not know is refused; its message has no line end of its own.
; ARGS: -r -f bin,elf -o a.hex main.o
; EXPECT-OUTPUT: Invalid Output Spec: elfUnknown argument -f
