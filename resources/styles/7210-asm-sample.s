; ------------------------------------------------------------------
;  Preview sample: Kyv assembler
; ------------------------------------------------------------------
BUFSIZE     equ     64

            segment code
            segment data

; Sums the words of a buffer into r0.
            lfunc   SumBuffer
            li      r1, BUFSIZE         ; words to add
            clrw    r0
SumLoop:
            lw      r2, (r3)+           ; next word
            add     r0, r2
            djnz    r1, SumLoop
$if 1
            TRACE   "sum done"
$endif
            ret
            endfunc

Table:      dw      0x1234, 0x5678, 'A'
Message:    db      "Hello, QOR", 0
