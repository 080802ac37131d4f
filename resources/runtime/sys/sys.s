; sys: the system library, which every program link names first ("-lsys"). It holds no routines
; of its own in this installation; a program's own libraries follow it on the link.
