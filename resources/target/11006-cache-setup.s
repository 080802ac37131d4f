; The QORCxxx cache set-up program (resource "DEVICE_DRIVER" 11006).
;
; The link loads the code at word 0x400 (the 1024 words below it in the image are a header it
; skips), writes the chip's values into the patch words below, starts the code at the address in
; its word 3 and waits for one byte. The program fills each way's 1024 tag words with that way's
; tag word, so that no line of the code cache counts as loaded, reports 0BBH through the monitor's
; send routine (the byte in R0) and hands the chip back to the monitor.
;
; The linker places it at 0x400 (the default code address) and writes the flat image from word 0.
        SEGMENT CODE
Header  DW      0, 0            ; free
        DW      0CFFFH          ; the QORCxxx family id the link checks
        DW      Start           ; where the link starts the program
        DW      0               ; free
        DW      0, 0            ; patched: ROM$DBGRETURN, ST$SENDBYTE
        DW      0, 0            ; patched: tag base (low, high)
        DW      0               ; patched: number of ways
        DW      0, 0, 0, 0      ; patched: the tag word of each way
        DW      0, 0            ; patched: 1000H and 4000H, which this program does not need

; Header words read through DP1.
DBGRETURN EQU   5
SENDBYTE EQU    6
TAGBASE EQU     7
WAYS    EQU     9
TAGS    EQU     10
WAYWORDS EQU    400H            ; tag words of one way
DONE    EQU     0BBH            ; the report the link waits for

Start   CLRW    DP1H
        LIW     DP1L, Header
        LX      R4, DP1+TAGBASE
        LX      R5, DP1+TAGBASE+1
        LX      R6, DP1+WAYS
        LI      R1, 0           ; the way being filled
NextWay JRZ     R6, Report
        STW     R4, DP0L
        STW     R5, DP0H
        LX      R0, DP1+R1+TAGS
        LI      R2, 0
        LI      R7, WAYWORDS
Fill    STX     R0, DP0+R2++
        DJNZ    R7, Fill
        ; The next way's block follows this one; the tag base may lie just below a page end.
        ADI     R4, WAYWORDS
        JNC     SamePage
        ADI     R5, 1
SamePage INCW   R1
        DECW    R6
        SJMP    NextWay

Report  LI      R0, DONE
        LX      R7, DP1+SENDBYTE
        RCALL   R7
        LX      R7, DP1+DBGRETURN
        RJMP    R7
        END
