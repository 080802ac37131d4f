; The block driver (resource "DEVICE_DRIVER" 11002): checksum and blank check of a block of
; memory-mapped flash (QSPI NOR verify, the engine's quick verify, parallel flash), the
; programming of parallel flash by the command table the host leaves in the parameter block, and
; the pages of a NAND flash behind the QORCxxx's NAND controller (block-driver-nand.inc).
;
; The host loads the image at word 0, writes the parameter block to internal RAM 64 (the tag
; 0B102H, the monitor's debug return and send routine, the driver's parameters) and starts a
; routine at its entry in the header with the call words in internal RAM: the block's address
; (56 low, 57 high), its length in words (58, 0 for 10000H), the running checksum (61 A, 62 B,
; 59 C, 60 D).
; Each routine reports one byte through the monitor's send routine (the byte in R0), 0EEH for a
; failure and 0 otherwise, and hands the chip back to the monitor.
        SEGMENT CODE
Header  DW      4B45H           ; signature
        DW      End-Header+2    ; length in words, the linker's two check words behind the code included
        DW      2DCBH           ; compatibility word
        DW      0, 0            ; 3, 4: no page routines
        DW      BlankCheck      ; 5
        DW      0, 0            ; 6, 7
        DW      Buffer          ; 8: the exchange buffer
        DW      0               ; 9
        DW      ProgramBlock    ; 10
        DW      Checksum        ; 11
        DW      NandProgram     ; 12
        DW      NandChecksum    ; 13
        DW      0, 0            ; 14, 15
; The monitor ROM answers code fetches below 400H, where the host's upload puts only this header:
; the code lies above it.
        ORG     400H

; Internal RAM: the parameter block and the call words.
TAG     EQU     64
DBGRETURN EQU   65
SENDBYTE EQU    66
ADDRLOW EQU     56
ADDRHIGH EQU    57
COUNT   EQU     58
SUMA    EQU     61
SUMB    EQU     62
SUMC    EQU     59
SUMD    EQU     60
FAILOFFSET EQU  24
; Words of the driver's own, between the monitor's words and the call words: the routines use no
; stack beyond the monitor's send routine, whose return address goes where the monitor's stack is.
PROGWORDS EQU   50              ; ProgramBlock: the words of a program
BUFPOS  EQU     51              ; the buffer's word of the program under way
BASELOW EQU     52              ; its command base
BASEHIGH EQU    53

; The parallel flash parameters (Parameter block + index).
STATUSTYPE EQU  72              ; 1: a status register (bit 7 ready), else data polling
ERRORMASK EQU   73              ; status bits that mean failure
MASKLOW EQU     74              ; command address mask
MASKHIGH EQU    75
PAIRCOUNT EQU   79
FIRSTPAIR EQU   80              ; address code, data code, ...
USERCODE EQU    8001H           ; address: the target word; data: the data word
BLOCKCODE EQU   8002H           ; address: the data block, whose data code is 8000H + words
COUNTCODE EQU   8003H           ; data: the words of this program
COUNTBUT1 EQU   8004H           ; data: the words of this program less one
POLLS   EQU     10000           ; reads of the part before a program counts as failed

BLOCKTAG EQU    0B102H
FAILED  EQU     0EEH
BUFFERWRONG EQU 0EBH            ; the buffer's sums are not the host's: nothing was programmed
MODULUS EQU     65521
; 10000H - MODULUS: adding it wraps a value of MODULUS or more down by MODULUS.
FOLD    EQU     15

; Each routine starts by taking the call (TAKECALL): a parameter block of another driver is
; refused and DP0 is the block's address; the routine then loads the block's length into R7 (0:
; DJNZ runs 10000H times). The code calls nothing but the monitor, through a register, so that the
; image runs alike on every chip class that loads it.
$MACRO TAKECALL
        LW      R0, TAG@IRAM
        CPI     R0, BLOCKTAG
        JNZ     Failure
        LW      R0, ADDRLOW@IRAM
        STW     R0, DP0L
        LW      R0, ADDRHIGH@IRAM
        STW     R0, DP0H
$ENDMACRO

; A, B = A + w, B + A modulo MODULUS and C, D = C + w, D + C modulo 10000H over the block, from
; and back to the call words. The host never lets a block cross a 10000H-word boundary, so the
; words are indexed from the block's start. Modulo MODULUS the words 0FFF1H-0FFFFH are 0-0EH again; the second
; pair, which wraps at 10000H, tells them apart, so an unprogrammed word never sums as a 0EH.
Checksum TAKECALL
        LW      R7, COUNT@IRAM
        LI      R6, Success
; R7 words (0: 10000H) from DP0 on added to the sums in the call words; then on at R6 (changes
; R0-R5 and R7). Inside the loop A and B stay below 10000H, equal to the sums modulo MODULUS but
; not reduced: a carry, worth 10000H, is FOLD modulo MODULUS (and a carry of that addition once
; more); they are reduced once behind the loop.
SumWords LW     R1, SUMA@IRAM
        LW      R2, SUMB@IRAM
        LW      R5, SUMC@IRAM
        LW      R4, SUMD@IRAM
        LI      R3, 0           ; the word in the block, which never crosses a 10000H boundary
SumWord LX      R0, DP0+R3++
        ADD     R5, R0
        ADD     R4, R5
        ADD     R1, R0
        JNC     SumB
        ADI     R1, FOLD
        JNC     SumB
        ADI     R1, FOLD
SumB    ADD     R2, R1
        JNC     SumNext
        ADI     R2, FOLD
        JNC     SumNext
        ADI     R2, FOLD
SumNext DJNZ    R7, SumWord
        CPI     R1, MODULUS
        JNC     ReducedA
        ADI     R1, FOLD        ; wraps a value of MODULUS or more down by MODULUS
ReducedA CPI    R2, MODULUS
        JNC     ReducedB
        ADI     R2, FOLD
ReducedB STW    R1, SUMA@IRAM
        STW     R2, SUMB@IRAM
        STW     R5, SUMC@IRAM
        STW     R4, SUMD@IRAM
        RJMP    R6

; Every word of the block reads 0FFFFH; else the offset of the first that does not.
BlankCheck TAKECALL
        LW      R7, COUNT@IRAM
        LI      R3, 0           ; offset in the block
BlankWord LX    R0, DP0
        CPI     R0, 0FFFFH
        JNZ     NotBlank
        INCW    R3
        INCW    DP0L
        LW      R0, DP0L
        JRNZ    R0, BlankMore
        INCW    DP0H
BlankMore DJNZ  R7, BlankWord
        SJMP    Success

; Each routine reports 0EEH for a failure, else 0.
NotBlank STW    R3, FAILOFFSET@IRAM
Failure LI      R0, FAILED
        SJMP    Report
Success LI      R0, 0
Report  LW      R6, SENDBYTE@IRAM
        RCALL   R6
        LW      R6, DBGRETURN@IRAM
        RJMP    R6

; The block from the buffer into parallel flash, one program (a word, or a write-buffer page of
; the data block's count) at a time: the command pairs are written in order, then the part is
; polled until the program's first word reads back (or its status register is ready); a failed
; program leaves its offset in the block. The host sends the buffer without reading it back, the
; block's wrapping sums (C, D) in the two words behind it: a buffer that does not sum so is not
; programmed, and the answer BUFFERWRONG asks for it again.
ProgramBlock TAKECALL
        LI      R0, Buffer
        STW     R0, DP1L
        CLRW    DP1H
        LW      R7, COUNT@IRAM
        LI      R2, 0
        LI      R3, 0
        LI      R4, 0
SumBuffer LX    R0, DP1+R2++
        ADD     R3, R0
        ADD     R4, R3
        DJNZ    R7, SumBuffer
        LX      R0, DP1+R2++    ; the host's sums, behind the block
        CMP     R3, R0
        JNZ     SumsDiffer
        LX      R0, DP1+R2
        CMP     R4, R0
        JZ      SumsAgree
SumsDiffer LJMP BufferWrong
;
; Per program the command base (the target address under the mask) is made once, and DP1 points
; at the buffer only where the buffer is read: the pairs written at the base take DP1 for it, so
; a command costs a few steps rather than a save and restore of what it borrows.
SumsAgree LW    R7, COUNT@IRAM  ; words left (0: 10000H)
        LI      R0, Buffer
        STW     R0, BUFPOS@IRAM
        ; PROGWORDS := words per program: the data block's count, else 1.
        LI      R4, 1
        LW      R3, PAIRCOUNT@IRAM
        LI      R2, FIRSTPAIR
Scan    JRZ     R3, Scanned
        LWI     R0, R2++
        LWI     R1, R2++
        DECW    R3
        CPI     R0, BLOCKCODE
        JNZ     Scan
        ADI     R1, 8000H       ; less 8000H
        JRZ     R1, Scan
        LW      R4, R1
        SJMP    Scan
Scanned STW     R4, PROGWORDS@IRAM

NextProgram LW  R6, PROGWORDS@IRAM ; R6 := the words of this program, at most those left
        JRZ     R7, Sized
        CMP     R7, R6
        JC      Sized
        LW      R6, R7
Sized   LW      R4, DP0L
        AND     R4, MASKLOW@IRAM
        STW     R4, BASELOW@IRAM
        LW      R4, DP0H
        AND     R4, MASKHIGH@IRAM
        STW     R4, BASEHIGH@IRAM
        LW      R4, BUFPOS@IRAM
        STW     R4, DP1L
        CLRW    DP1H
        LX      R5, DP1         ; the program's first data word
        LW      R3, PAIRCOUNT@IRAM
        LI      R2, FIRSTPAIR
NextPair JRZ    R3, Poll0
        LWI     R0, R2++        ; address code
        LWI     R1, R2++        ; data code
        DECW    R3
        CPI     R0, BLOCKCODE
        JZ      WriteBlock
        ; R1 := the value the data code names; a plain value has bit 15 clear or names nothing.
        TSTI    R1, 8000H
        JZ      Valued
        CPI     R1, USERCODE
        JNZ     NotUser
        LW      R1, R5
        SJMP    Valued
NotUser CPI     R1, COUNTCODE
        JNZ     NotCount
        LW      R1, R6
        SJMP    Valued
NotCount CPI    R1, COUNTBUT1
        JNZ     Valued
        LW      R1, R6
        DECW    R1
Valued  CPI     R0, USERCODE
        JNZ     ToBase
        STX     R1, DP0
        SJMP    NextPair
        ; At the command base plus the address code (a carry of the low half goes to the high).
ToBase  LW      R4, BASELOW@IRAM
        ADD     R4, R0
        STW     R4, DP1L
        LW      R4, BASEHIGH@IRAM
        JNC     BaseHigh
        INCW    R4
BaseHigh STW    R4, DP1H
        STX     R1, DP1
        SJMP    NextPair
WriteBlock LW   R4, BUFPOS@IRAM
        STW     R4, DP1L
        CLRW    DP1H
        LW      R4, R3          ; the pairs left, while R3 indexes the block
        LI      R3, 0
        LW      R1, R6
        ; Four words a turn where the count allows it (a write-buffer page), else one.
        TSTI    R1, 3
        JNZ     CopyWord
        SHR     R1, 2
CopyFour LX     R0, DP1+R3
        STX     R0, DP0+R3++
        LX      R0, DP1+R3
        STX     R0, DP0+R3++
        LX      R0, DP1+R3
        STX     R0, DP0+R3++
        LX      R0, DP1+R3
        STX     R0, DP0+R3++
        DJNZ    R1, CopyFour
        SJMP    Copied
CopyWord LX     R0, DP1+R3
        STX     R0, DP0+R3++
        DJNZ    R1, CopyWord
Copied  LW      R3, R4
        SJMP    NextPair

        ; R2 := 1 when the program is done, 0 when it failed or the part never answered.
Poll0   LI      R3, POLLS
        LI      R2, 0
        LW      R1, STATUSTYPE@IRAM
        CPI     R1, 1
        JZ      StatusPoll
        LW      R1, ERRORMASK@IRAM
        JRZ     R1, PlainPoll
DataPoll LX     R0, DP0
        CMP     R0, R5
        JZ      Programmed
        AND     R0, R1
        CMP     R0, R1
        JNZ     DataAgain
        LX      R0, DP0         ; the error bits may have come with the last bits of the word
        CMP     R0, R5
        JNZ     Reset
        LI      R2, 1
        SJMP    Reset
DataAgain DJNZ  R3, DataPoll
        SJMP    Reset
        ; A part without error bits is polled for its word alone.
PlainPoll LX    R0, DP0
        CMP     R0, R5
        JZ      Programmed
        DJNZ    R3, PlainPoll
        SJMP    Reset
StatusPoll LX   R0, DP0
        TSTI    R0, 80H
        JZ      StatusAgain
        LW      R1, ERRORMASK@IRAM
        AND     R0, R1
        JNZ     Reset
        LI      R2, 1
        SJMP    Reset
StatusAgain DJNZ R3, StatusPoll
        ; Back to reading the array: the status-register set's command, or the reset of the others.
Reset   LI      R0, 0F0H
        LW      R1, STATUSTYPE@IRAM
        CPI     R1, 1
        JNZ     ResetWrite
        LI      R0, 0FFH
ResetWrite STX  R0, DP0
        JRZ     R2, ProgramFailed
Programmed LW   R0, DP0L        ; the next program
        ADD     R0, R6
        STW     R0, DP0L
        JNC     SamePage
        INCW    DP0H
SamePage LW     R0, BUFPOS@IRAM
        ADD     R0, R6
        STW     R0, BUFPOS@IRAM
        SUB     R7, R6
        JRZ     R7, ProgramDone
        LJMP    NextProgram
ProgramFailed LW R3, BUFPOS@IRAM
        LI      R0, Buffer
        SUB     R3, R0
        STW     R3, FAILOFFSET@IRAM
        LI      R0, FAILED
        SJMP    ProgramReport
ProgramDone LI  R0, 0
        SJMP    ProgramReport
BufferWrong LI  R0, BUFFERWRONG
ProgramReport LW R6, SENDBYTE@IRAM
        RCALL   R6
        LW      R6, DBGRETURN@IRAM
        RJMP    R6

$INCLUDE block-driver-nand.inc

End
Buffer
        END
