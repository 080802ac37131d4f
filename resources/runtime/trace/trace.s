; trace: the trace run-time library, which the link of every program built with trace adds
; ("libtrace.a"). It holds the FIFO in the program's data and the entries the program's trace
; statements call. The IDE numbers the statements when it loads the program, by patching the
; data word in front of each call site, and reads what is left in the FIFO after a stop.
;
; The FIFO (___trace_fifo): word 0 control (bit 4 or bit 6 on: the IDE wants records; bit 5:
; records were lost because the ring was full), word 1 free, word 2 the ring index of the first
; unread byte, word 3 the unread bytes, then the ring of 512 bytes, byte 2n the low byte of ring
; word n. A record goes into the ring whole or not at all, and the unread count takes it only
; once it is whole, so that whoever reads the ring meanwhile (the chip's line while the program
; runs, the IDE after a stop) never sees half a record. A record the ring has no room for is
; dropped, never written over unread ones.
;
; A record: the statement byte (the statement's number), then the value bytes, least
; significant first; for a text the length byte and the text's bytes.
;
; The entries:
; - ___trace_entryA, the TRACE statements of assembler modules: R4 holds the statement word (the
;   number low, the count of value bytes high), R5 and R6 the value, sent R5 first.
; - ___trace_entryC$R7R2$R1R3, the TRACE macro of C: R7 the statement number (-1 until the IDE
;   numbered the statement: no record), R2 the value; a long's first word in R2, its second in
;   R3. Four entries two words apart, of which the IDE picks one by the value's type: a word, a
;   long, a pointer to const, a long pointer to const.
; - ___trace_entryS$R7R5R4$R0R1R2R3R4R5R6 (TRACE_STR) and ___trace_entryAS$R7R5R4$R0R1R2R3R4R5R6
;   (TRACE_APPEND_STR): R7 the statement number, R5 the address and R4 the page of the text, two
;   characters a word, low byte first, up to its zero byte and at most 255 characters. Four
;   entries each, as for C values; the IDE picks the third.
; - ___trace_baselevelA, the TRACEPURGE statement: records go out as they are written, so there
;   is nothing to wait for.
;
; Every entry keeps every register and both data pointers, more than the names promise; the
; flags are not kept.
	PUBLIC	___trace_entryA
	PUBLIC	___trace_entryC$R7R2$R1R3
	PUBLIC	___trace_entryS$R7R5R4$R0R1R2R3R4R5R6
	PUBLIC	___trace_entryAS$R7R5R4$R0R1R2R3R4R5R6
	PUBLIC	___trace_baselevelA
	PUBLIC	___trace_fifo
	PUBLIC	___trace_start
	PUBLIC	___trace_end
	EXTRN	__dp0h

FIFOWORDS EQU	104H		; 4 header words and the ring
RINGBYTES EQU	200H
CONTROL	EQU	0
FIRST	EQU	2
UNREAD	EQU	3
RING	EQU	4
WANTED	EQU	50H		; control bits 4 and 6
LOST	EQU	20H		; control bit 5
NUMBERS	EQU	80H		; statement numbers a statement byte holds
LONGEST	EQU	0FFH		; the longest text

; Every register and DP0, kept while an entry writes its record and given back after it.
$MACRO SAVEALL
	PUSH	R0
	PUSH	R1
	PUSH	R2
	PUSH	R3
	PUSH	R4
	PUSH	R5
	PUSH	R6
	PUSH	R7
	PUSH	DP0
$ENDMACRO
$MACRO RESTOREALL
	POP	DP0
	POP	R7
	POP	R6
	POP	R5
	POP	R4
	POP	R3
	POP	R2
	POP	R1
	POP	R0
$ENDMACRO

	SEGMENT	XDATA
___trace_fifo
	DS	FIFOWORDS

	SEGMENT	CODE
___trace_start
___trace_entryC$R7R2$R1R3
	LJMP	CWord
	LJMP	CLong
	LJMP	CWord
	LJMP	CLong
___trace_entryS$R7R5R4$R0R1R2R3R4R5R6
	LJMP	Text
	LJMP	Text
	LJMP	Text
	LJMP	Text
___trace_entryAS$R7R5R4$R0R1R2R3R4R5R6
	LJMP	Text
	LJMP	Text
	LJMP	Text
	LJMP	Text

___trace_baselevelA
	RET

; A C value: the statement word built from R7 and the value's byte count, then the record.
CWord	PUSH	R4
	PUSH	R5
	PUSH	R6
	LW	R5,R2
	CLRW	R6
	LI	R4,200H
	SJMP	CRecord
CLong	PUSH	R4
	PUSH	R5
	PUSH	R6
	LW	R5,R2
	LW	R6,R3
	LI	R4,400H
CRecord	CPI	R7,NUMBERS
	JC	CDone
	OR	R4,R7
	SCALL	___trace_entryA
CDone	POP	R6
	POP	R5
	POP	R4
	RET

; DP0 := the FIFO.
FifoDp0	LI	R0,__dp0h
	STW	R0,DP0H
	LIW	DP0L,___trace_fifo
	RET

; R1 := the unread bytes, when the FIFO is wanted and its ring has room for R7 more bytes;
; otherwise the carry is set (and a full ring marked in the control word).
Room	LX	R0,DP0+CONTROL
	TSTI	R0,WANTED
	JZ	Refuse
	LX	R1,DP0+UNREAD
	CPI	R1,RINGBYTES+1	; a count no ring holds: the header is not the library's
	JC	Full
	LW	R2,R1
	ADD	R2,R7
	CPI	R2,RINGBYTES+1
	JC	Full
	; R3 := the ring index of the record's first byte.
	LX	R3,DP0+FIRST
	ADD	R3,R1
	ANI	R3,RINGBYTES-1
	CPI	R7,0FFFFH	; carry clear: room
	RET
Full	LX	R0,DP0+CONTROL
	ORI	R0,LOST
	STX	R0,DP0+CONTROL
Refuse	CPI	R7,0		; carry set: no record
	RET

; The record is whole: the unread count takes its R7 bytes (read again, for the line takes bytes
; from the ring while the program runs).
Commit	LX	R1,DP0+UNREAD
	ADD	R1,R7
	STX	R1,DP0+UNREAD
	RET

___trace_entryA
	SAVEALL
	SCALL	FifoDp0
	; R7 := the record's length, the statement byte and the value bytes.
	LW	R7,R4
	SHR	R7,8
	ANI	R7,7FH
	INCW	R7
	SCALL	Room
	JC	Restore
	PUSH	R7
	LW	R0,R4
	SCALL	PutByte
	SJMP	Count
Value	LW	R0,R5		; the next value byte; the ones behind it move down
	LBB	R5L,R5H
	LBB	R5H,R6L
	LBB	R6L,R6H
	LI	R6H,0
	SCALL	PutByte
Count	DJNZ	R7,Value
	POP	R7
	SCALL	Commit
Restore	RESTOREALL
	RET

; A text: its length first, read through DP1, then the record.
Text	SAVEALL
	PUSH	DP1
	CPI	R7,NUMBERS
	JC	TextEnd
	STW	R4,DP1H
	STW	R5,DP1L
	LW	R4,R7		; the statement byte
	; R6 := the text's length.
	CLRW	R6
Length	LW	R0,R6
	SCALL	TextByte
	JZ	Counted
	INCW	R6
	CPI	R6,LONGEST
	JNC	Length
Counted	SCALL	FifoDp0
	LW	R7,R6
	ADI	R7,2
	SCALL	Room
	JC	TextEnd
	LW	R0,R4
	SCALL	PutByte
	LW	R0,R6
	SCALL	PutByte
	CLRW	R5		; the index of the next character
Chars	CMP	R5,R6
	JC	TextDone
	LW	R0,R5
	SCALL	TextByte
	SCALL	PutByte
	INCW	R5
	SJMP	Chars
TextDone SCALL	Commit
TextEnd	POP	DP1
	RESTOREALL
	RET

; R0 := character R0 of the text at DP1 (zero flag set for the zero byte); R1 changes.
TextByte LW	R1,R0
	SHR	R1,1
	LX	R1,DP1+R1
	TSTI	R0,1
	JZ	LowChar
	SHR	R1,8
LowChar	LW	R0,R1
	ANI	R0,0FFH
	RET

; The low byte of R0 into the ring at index R3, which moves on; R1 and R2 change.
PutByte	LW	R1,R3
	SHR	R1,1
	LX	R2,DP0+R1+RING
	ANI	R0,0FFH
	TSTI	R3,1
	JNZ	HighByte
	ANI	R2,0FF00H
	SJMP	Merge
HighByte SHL	R0,8
	ANI	R2,0FFH
Merge	OR	R2,R0
	STX	R2,DP0+R1+RING
	INCW	R3
	ANI	R3,RINGBYTES-1
	RET
___trace_end
	END
