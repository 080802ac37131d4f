; The DataFlash and SPI EEPROM driver (resource "DEVICE_DRIVER" 11001): the page work of a serial
; memory on the chip's SPI controller, page by page: program a page from the buffer, read a page
; into the buffer, blank-check a page and add a page's words to a running checksum.
;
; The host loads the image at word 0, writes the parameter block to internal RAM 64 (the tag
; 0DF01H, the monitor's debug return and send routine, then the SPI register, the QORCxxx flag,
; the device's type, address bytes, size and page words, the controller's mode value and the
; select pins) and starts a routine at its entry in the header with the page address in internal
; RAM 56 (low) and 57 (high). The checksum adds the words of the pages from there to the running
; sums in 61 (A), 62 (B), 59 (C) and 60 (D). Program and blank check take a run of pages, as many
; as internal RAM 63 says (0 is 1); the program takes them from the buffer one after the other
; and first checks that the pages sum (C, D) to the two words the host put behind them in the
; buffer: a buffer that came wrong is not programmed and answered with 0EBH. Each routine reports
; one byte through the monitor's send routine (the byte in R0), 0EEH for a failure and 0
; otherwise, and hands the chip back to the monitor.
;
; On the bus a word is two bytes, the high one first, as the controller receives a word. A
; DataFlash programs a page through its buffer with built-in erase (82H) and reads it with the
; main memory page read (0D2H, four bytes of no meaning behind the address); its status (0D7H)
; shows ready in bit 7. An SPI EEPROM (type 1) takes the write enable (06H) before its write
; (02H), reads from an address on (03H) and shows a write in progress in bit 0 of its status
; (05H).
        SEGMENT CODE
Header  DW      4B45H           ; signature
        DW      End-Header+2    ; length in words, the linker's two check words included
        DW      2DCBH           ; compatibility word
        DW      ProgramPage     ; 3
        DW      ReadPage        ; 4
        DW      BlankCheck      ; 5
        DW      0, 0            ; 6, 7
        DW      Buffer          ; 8: the page buffer
        DW      0, 0            ; 9, 10
        DW      Checksum        ; 11
        DW      0, 0, 0, 0      ; 12-15
; The monitor ROM answers code fetches below 400H, where the host's upload puts only this header:
; the code lies above it.
        ORG     400H

; Internal RAM: the call words.
ADDRLOW EQU     56              ; the page address
ADDRHIGH EQU    57
COUNT   EQU     58              ; blank check: the offset of the first word not blank
READVALUE EQU   59              ; blank check: that word
SUMA    EQU     61              ; A, B: modulo MODULUS
SUMB    EQU     62
SUMC    EQU     59              ; C, D: modulo 10000H (checksum; the blank check's READVALUE)
SUMD    EQU     60
SUMCOUNT EQU    63              ; checksum: the words to add; program, blank check: the pages (0 is 1)
; The parameter block.
TAG     EQU     64
DBGRETURN EQU   65
SENDBYTE EQU    66
SPIREG  EQU     67              ; the controller's mode register; its data register follows
CXXX    EQU     68              ; 1 on a QORCxxx
DEVTYPE EQU     72              ; 1 SPI EEPROM, 2 and 3 DataFlash
ADDRBYTES EQU   73
PAGEWORDS EQU   76
CONTROL EQU     77              ; the controller's mode value
PAGESHIFT EQU   78              ; the page address of page n is n << PAGESHIFT
PINCOUNT EQU    79
FIRSTPIN EQU    80              ; per pin: select register (low, high), bit word, free
; Words of the driver's own, between the monitor's words and the call words, and its stack below
; STACKTOP (the monitor's stack may lie where the parameter block is).
MONITORSP EQU   32
SENDMODE EQU    33
RECVWORD EQU    34
RECVBYTE EQU    35
ROUTINE EQU     36
LEVEL   EQU     37
PINBITS EQU     38
PINMASK EQU     39
SAVER3  EQU     40
SAVER4  EQU     41
SAVER5  EQU     42
STACKTOP EQU    56

DFTAG   EQU     0DF01H
FAILED  EQU     0EEH
BUFFERWRONG EQU 0EBH            ; the buffer does not sum as the host's: nothing was programmed
EEPROM  EQU     1
PROGRAM EQU     3
READ    EQU     4
BLANK   EQU     5
SUM     EQU     11
USED    EQU     8000H           ; pin bit word: the pin is used
NOREAD  EQU     4000H           ; written without reading the register first
SELECTED EQU    100H            ; the level that selects the device
IDLE    EQU     200H            ; the level while it is not selected
MODULUS EQU     65521
; 10000H - MODULUS: adding it wraps a value of MODULUS or more down by MODULUS.
FOLD    EQU     15

; Every routine starts alike (R6 the routine) and calls its helpers through R7, so that the image
; runs alike on every chip class that loads it.
ProgramPage LI  R6, PROGRAM
        SJMP    Start
ReadPage LI     R6, READ
        SJMP    Start
BlankCheck LI   R6, BLANK
        SJMP    Start
Checksum LI     R6, SUM
Start   LW      R0, SP
        STW     R0, MONITORSP@IRAM
        LI      R0, STACKTOP
        STW     R0, SP
        STW     R6, ROUTINE@IRAM
        LW      R0, TAG@IRAM
        CPI     R0, DFTAG
        JNZ     Refused
        LW      R0, PAGEWORDS@IRAM
        JRNZ    R0, Taken
Refused LJMP    Failure
Taken
        ; The controller's modes: send a byte, receive a word, receive a byte.
        LW      R1, CONTROL@IRAM
        LW      R0, CXXX@IRAM
        LI      R2, 8700H
        LI      R3, 9F00H
        LI      R4, 9700H
        JRNZ    R0, Modes
        LI      R2, 2
        LI      R3, 1
        LI      R4, 3
Modes   OR      R2, R1
        OR      R3, R1
        OR      R4, R1
        STW     R2, SENDMODE@IRAM
        STW     R3, RECVWORD@IRAM
        STW     R4, RECVBYTE@IRAM
        CLRW    DP0H
        LIW     DP0L, Buffer
        CPI     R6, PROGRAM
        JZ      DoProgram

; Read, blank check and checksum read the page's words in one transfer; the blank check goes on
; with the next page while pages are left, R3 counting the words from the first page on.
        LI      R3, 0
NextPage LI     R1, SELECTED
        LI      R7, Select
        RCALL   R7
        LW      R0, DEVTYPE@IRAM
        CPI     R0, EEPROM
        JNZ     DfRead
        LI      R1, 03H
        LI      R7, SendR1
        RCALL   R7
        LI      R7, SendAddr
        RCALL   R7
        SJMP    ReadWords
DfRead  LI      R1, 0D2H
        LI      R7, SendR1
        RCALL   R7
        LI      R7, SendAddr
        RCALL   R7
        LI      R4, 4
Dummy   LI      R1, 0
        LI      R7, SendR1
        RCALL   R7
        DJNZ    R4, Dummy
ReadWords LW    R4, PAGEWORDS@IRAM
        LW      R0, ROUTINE@IRAM
        CPI     R0, SUM
        JNZ     Counted
        ; The checksum: this page's words, at most those left.
        LW      R4, SUMCOUNT@IRAM
        CMP     R4, PAGEWORDS@IRAM
        JNC     SumThisPage
        LW      R4, PAGEWORDS@IRAM
SumThisPage LW  R0, SUMCOUNT@IRAM
        SUB     R0, R4
        STW     R0, SUMCOUNT@IRAM
        ; The page's words come one a read of the data register: the controller keeps the word
        ; mode, set once here, and R0 stays on the data register. Each routine has a loop of its
        ; own, so a word costs only what the routine does with it.
Counted LW      R0, SPIREG@IRAM
        LW      R2, RECVWORD@IRAM
        WRIO    R2
        INCW    R0
        JRZ     R4, ReadDone
        LW      R1, ROUTINE@IRAM
        CPI     R1, READ
        JZ      ReadWord
        CPI     R1, BLANK
        JZ      BlankWord
        ; Inside the loop A and B stay below 10000H, equal to the sums modulo MODULUS but not
        ; reduced: a carry, worth 10000H, is FOLD modulo MODULUS (and a carry of that addition once
        ; more); they are reduced behind the page. C and D wrap at 10000H and tell apart the words
        ; 0FFF1H-0FFFFH from 0-0EH, which are equal modulo MODULUS, so an unprogrammed word never
        ; sums as a 0EH.
        LW      R5, SUMA@IRAM
        LW      R6, SUMB@IRAM
        LW      R2, SUMC@IRAM
        LW      R7, SUMD@IRAM
SumWord RDIO    R1
        ADD     R2, R1
        ADD     R7, R2
        ADD     R5, R1
        JNC     SumB
        ADI     R5, FOLD
        JNC     SumB
        ADI     R5, FOLD
SumB    ADD     R6, R5
        JNC     SumNext
        ADI     R6, FOLD
        JNC     SumNext
        ADI     R6, FOLD
SumNext DJNZ    R4, SumWord
        CPI     R5, MODULUS
        JNC     ReducedA
        ADI     R5, FOLD        ; wraps a value of MODULUS or more down by MODULUS
ReducedA CPI    R6, MODULUS
        JNC     ReducedB
        ADI     R6, FOLD
ReducedB STW    R5, SUMA@IRAM
        STW     R6, SUMB@IRAM
        STW     R2, SUMC@IRAM
        STW     R7, SUMD@IRAM
        SJMP    ReadDone
ReadWord RDIO   R1
        STX     R1, DP0+R3++
        DJNZ    R4, ReadWord
        SJMP    ReadDone
BlankWord RDIO  R1
        CPI     R1, 0FFFFH
        JNZ     NotBlank
        INCW    R3
        DJNZ    R4, BlankWord
ReadDone LI     R1, IDLE
        LI      R7, Select
        RCALL   R7
        LW      R0, ROUTINE@IRAM
        CPI     R0, SUM
        JNZ     NotSum
        LW      R0, SUMCOUNT@IRAM ; the words left
        JRZ     R0, SumDone
        LI      R7, AdvancePage
        RCALL   R7
        LJMP    NextPage
SumDone LJMP    Success
NotSum  CPI     R0, BLANK
        JNZ     SumDone
        LI      R7, PagesLeft
        RCALL   R7
        JRZ     R0, SumDone
        LJMP    NextPage
NotBlank STW    R3, COUNT@IRAM
        STW     R1, READVALUE@IRAM
        LI      R1, IDLE
        LI      R7, Select
        RCALL   R7
        SJMP    Failure

; The pages from the buffer: an EEPROM is write-enabled in a transfer of its own; the device
; programs at the deselect, and the routine waits until it is ready again. First the pages'
; wrapping sums, against the host's behind them.
DoProgram LW    R2, SUMCOUNT@IRAM
        JRNZ    R2, Pages
        LI      R2, 1
        STW     R2, SUMCOUNT@IRAM
Pages   LI      R3, 0
        LI      R5, 0
        LI      R6, 0
SumPage LW      R4, PAGEWORDS@IRAM
SumBuffer LX    R0, DP0+R3++
        ADD     R5, R0
        ADD     R6, R5
        DJNZ    R4, SumBuffer
        DJNZ    R2, SumPage
        LX      R0, DP0+R3++    ; the host's sums, behind the pages
        CMP     R5, R0
        JNZ     SumsDiffer
        LX      R0, DP0+R3
        CMP     R6, R0
        JZ      NextProgramPage
SumsDiffer LI   R0, BUFFERWRONG
        LJMP    Report
NextProgramPage LI R1, SELECTED
        LI      R7, Select
        RCALL   R7
        LW      R0, DEVTYPE@IRAM
        CPI     R0, EEPROM
        JNZ     DfProgram
        LI      R1, 06H
        LI      R7, SendR1
        RCALL   R7
        LI      R1, IDLE
        LI      R7, Select
        RCALL   R7
        LI      R1, SELECTED
        LI      R7, Select
        RCALL   R7
        LI      R1, 02H
        SJMP    ProgramAddr
DfProgram LI    R1, 82H
ProgramAddr LI  R7, SendR1
        RCALL   R7
        LI      R7, SendAddr
        RCALL   R7
        ; The page's bytes, the high one of each word first: the controller keeps the send mode
        ; its last byte set, and it sends the data register's high byte (the low one is of no
        ; meaning), so a word goes out as written and shifted.
        LW      R0, SPIREG@IRAM
        LW      R2, SENDMODE@IRAM
        WRIO    R2
        INCW    R0
        LW      R4, PAGEWORDS@IRAM
        LI      R3, 0
ProgramWord LX  R5, DP0+R3++
        WRIO    R5
        SHL     R5, 8
        WRIO    R5
        DJNZ    R4, ProgramWord
        LI      R1, IDLE
        LI      R7, Select
        RCALL   R7
        ; Ready when (status AND R5) = R6: bit 0 clear on an EEPROM, bit 7 set on a DataFlash.
        LI      R1, SELECTED
        LI      R7, Select
        RCALL   R7
        LI      R1, 0D7H
        LI      R5, 80H
        LI      R6, 80H
        LW      R0, DEVTYPE@IRAM
        CPI     R0, EEPROM
        JNZ     AskStatus
        LI      R1, 05H
        LI      R5, 1
        LI      R6, 0
AskStatus LI    R7, SendR1
        RCALL   R7
        LI      R3, 0           ; 10000H reads before the device counts as never ready
        LI      R4, 0
Poll    LI      R7, RecvByte
        RCALL   R7
        AND     R1, R5
        CMP     R1, R6
        JZ      Ready
        DJNZ    R3, Poll
        SJMP    Polled
Ready   LI      R4, 1
Polled  LI      R1, IDLE
        LI      R7, Select
        RCALL   R7
        JRZ     R4, Failure
        ; The next page of the buffer, while pages are left.
        LI      R7, PagesLeft
        RCALL   R7
        JRZ     R0, Success
        LW      R0, DP0L
        ADD     R0, PAGEWORDS@IRAM
        STW     R0, DP0L
        JNC     BufferPage
        INCW    DP0H
BufferPage LJMP NextProgramPage

; Each routine reports 0EEH for a failure, else 0, on the monitor's stack again.
Success LI      R0, 0
        SJMP    Report
Failure LI      R0, FAILED
Report  LW      R1, MONITORSP@IRAM
        STW     R1, SP
        LW      R7, SENDBYTE@IRAM
        RCALL   R7
        LW      R7, DBGRETURN@IRAM
        RJMP    R7

; Counts the page done off SUMCOUNT: R0 := 0 when it was the last, else 1 with the page address
; moved to the next page (changes R2).
PagesLeft LW    R0, SUMCOUNT@IRAM
        CPI     R0, 2
        JNC     NoPageLeft
        SBI     R0, 1
        STW     R0, SUMCOUNT@IRAM
        LI      R7, AdvancePage
        RCALL   R7
        LI      R0, 1
        RET
NoPageLeft LI   R0, 0
        RET

; The page address in ADDRLOW and ADDRHIGH to the next page's (changes R0 and R2).
AdvancePage LW  R2, PAGESHIFT@IRAM
        LI      R0, 1
        SHL     R0, R2
        ADD     R0, ADDRLOW@IRAM
        STW     R0, ADDRLOW@IRAM
        JNC     Advanced
        LW      R0, ADDRHIGH@IRAM
        INCW    R0
        STW     R0, ADDRHIGH@IRAM
Advanced RET

; Sends the low byte of R1 (changes R0 and R2).
SendR1  LW      R0, SPIREG@IRAM
        LW      R2, SENDMODE@IRAM
        WRIO    R2
        INCW    R0
        LW      R2, R1
        SHL     R2, 8
        WRIO    R2
        RET

; R1 := the next word from the device, its first byte in the high half (changes R0 and R2).
RecvWord LW     R0, SPIREG@IRAM
        LW      R2, RECVWORD@IRAM
        WRIO    R2
        INCW    R0
        RDIO    R1
        RET

; R1 := the next byte from the device (changes R0 and R2).
RecvByte LW     R0, SPIREG@IRAM
        LW      R2, RECVBYTE@IRAM
        WRIO    R2
        INCW    R0
        RDIO    R1
        ANI     R1, 0FFH
        RET

; Sends the page address, most significant byte first, in as many bytes as the device takes
; (changes R0 to R2).
SendAddr STW    R3, SAVER3@IRAM
        LW      R3, ADDRBYTES@IRAM
        CPI     R3, 4
        JNC     Addr3
        LW      R1, ADDRHIGH@IRAM
        SHR     R1, 8
        LI      R7, SendR1
        RCALL   R7
Addr3   CPI     R3, 3
        JNC     Addr2
        LW      R1, ADDRHIGH@IRAM
        LI      R7, SendR1
        RCALL   R7
Addr2   CPI     R3, 2
        JNC     Addr1
        LW      R1, ADDRLOW@IRAM
        SHR     R1, 8
        LI      R7, SendR1
        RCALL   R7
Addr1   LW      R1, ADDRLOW@IRAM
        LI      R7, SendR1
        RCALL   R7
        LW      R3, SAVER3@IRAM
        RET

; Puts every used select pin at the level R1 names (SELECTED or IDLE): an I/O register up to
; 0FFH, else a word of memory; the other bits of the register as read, or 0 for a pin written
; without reading (changes R0 to R2).
Select  STW     R3, SAVER3@IRAM
        STW     R4, SAVER4@IRAM
        STW     R5, SAVER5@IRAM
        STW     R1, LEVEL@IRAM
        LW      R3, PINCOUNT@IRAM
        LI      R4, FIRSTPIN
NextPin JRZ     R3, PinsDone
        DECW    R3
        LWI     R5, R4++        ; the register, low half
        LWI     R1, R4++        ; and high half
        LWI     R2, R4++        ; the bit word
        INCW    R4
        STW     R2, PINBITS@IRAM
        TSTI    R2, USED
        JZ      NextPin
        ANI     R2, 0FH
        LI      R0, 1
        SHL     R0, R2
        STW     R0, PINMASK@IRAM
        LI      R2, 0
        JRNZ    R1, MemoryPin
        CPI     R5, 100H
        JNC     IoPin
MemoryPin STW   R5, DP1L
        STW     R1, DP1H
        LW      R1, PINBITS@IRAM
        TSTI    R1, NOREAD
        JNZ     MemorySet
        LX      R2, DP1
MemorySet LI    R7, Level
        RCALL   R7
        STX     R2, DP1
        SJMP    NextPin
IoPin   LW      R0, R5
        LW      R1, PINBITS@IRAM
        TSTI    R1, NOREAD
        JNZ     IoSet
        RDIO    R2
IoSet   LI      R7, Level
        RCALL   R7
        WRIO    R2
        SJMP    NextPin
PinsDone LW     R3, SAVER3@IRAM
        LW      R4, SAVER4@IRAM
        LW      R5, SAVER5@IRAM
        RET

; R2 := R2 with the pin's bit at the level its bit word gives for LEVEL (changes R1).
Level   LW      R1, PINBITS@IRAM
        AND     R1, LEVEL@IRAM
        JZ      LevelLow
        OR      R2, PINMASK@IRAM
        RET
LevelLow LW     R1, PINMASK@IRAM
        NOT     R1
        AND     R2, R1
        RET

End
Buffer
        END
