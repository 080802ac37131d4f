; A function that does not end in XRET (it runs on into the next one) is not optimised, with a
; warning at its C line, and is written as it came.
; EXPECT-DIAGNOSTIC: !W function-without-xret.c(1): function _open not optimised: no XRET
; EXPECT-OUTPUT: _open
; EXPECT-OUTPUT: \tLI\tR0,1
; EXPECT-OUTPUT: \tSBI\tR0,1
	PUBLIC	_open
	PUBLIC	_ok
	.area	text
	.dbfile	noxret.c
	.dbfunc e open _open fI
_open
	.dbline	1
	LI	R0,1
	SBI	R0,1
	.dbfunc e ok _ok fI
_ok
	.dbline	2
	LI	R0,2
	XRET
	.dbend
