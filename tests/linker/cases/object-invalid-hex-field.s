; An object line with a field that is not hex is refused with the file, its line, the error's
; name and the line itself; the link fails.
; ARGS: -r -f bin -o a.hex bad.o
; EXPECT-OUTPUT: bad.o[7]: eInvalidToken Invalid hex field 12G4 in V 000002 12G4
; EXPECT-NO-FILE: a.bin
; FILE: bad.o
XH
H 01 areas 0001 global symbols
M b.s
A text size 0002 flags 00
S __boot_entry Def0000
V 000000 1111
V 000002 12G4
