; crtkyv: the start-up module. Every program link starts Kyvbind with "-ulibcrtkyv.a", which
; loads this module first, and binds __boot_entry before anything else, so the entry lies at the
; start of the code (the code start of the configuration, where the image header points).
;
; The entry sets the extended stack pointer (XSPH:XSPL) and the data page (DP0H) from the values
; the link defines (__xsph, __xspl, __dp0h: the XDATA page and the end of the stack segment),
; starts the frame pointer BP at the stack's end (the first C call links its frame to it: on the
; QORCxxx chips the frame's size is counted from BP, so an unset BP gives a frame without end),
; calls the program's main routine _main, which the program provides, and holds the core in a
; loop should main return.
;
; The link patches the words below: __crtKyv_AppVersion with the configuration's firmware
; version text (three words, two characters each) and __crtKyv_QorlanVersion with the IDE's own
; version; the word at the end of the first 1K of the code bank holds the address of
; __crtKyv_AppVersion.
;
; On the QORCxxx chips the link also fills __crtKyv_ConfigDataV462 with the words the chip's
; start reads: the clock and cache words, the four QSPI controller words, five configuration
; registers and the QSPI SRAM word with the address of its initialisation routine (13 words).
; The call of main is encoded differently there, so the library holds the module in two
; variants: one for the QORCxxx chips and one for every other chip.
	PUBLIC	__boot_entry
	PUBLIC	__crtKyv_AppVersion
	PUBLIC	__crtKyv_QorlanVersion
	EXTRN	_main
	EXTRN	__xspl
	EXTRN	__xsph
	EXTRN	__dp0h
	SEGMENT	CODE
__boot_entry
	LI	R0,__xspl
	STW	R0,XSPL
	STW	R0,BP
	LI	R0,__xsph
	STW	R0,XSPH
	LI	R0,__dp0h
	STW	R0,DP0H
$VARIANT QORC220, _TARGET_IC==C???
	PUBLIC	__crtKyv_ConfigDataV462
	LCALL	_main
HOLD	SJMP	HOLD
	SEGMENT	CONST
__crtKyv_ConfigDataV462
	DW	0,0,0,0,0,0,0,0,0,0,0,0,0
$VARIANT QORB620, !(_TARGET_IC==C???)
	LCALL	_main
HOLD	SJMP	HOLD
$ENDVARIANT

	SEGMENT	CONST
__crtKyv_AppVersion
	DW	0,0,0
__crtKyv_QorlanVersion
	DW	0
