; Preprocessor lines as pass 2 lists them: an include, conditionals, a loop and an embedded file.
	ORG	0x10
$INCLUDE preproc.inc
X	EQU	2
$IF X==1
	LI	R0,1
$ELSIF X==2
	LI	R0,2
$ELSE
	RET
$ENDIF
CNT	SET	0
$DO
CNT	SET	CNT+1
	ADI	R1,CNT
$LOOP CNT<3
$EMBED embed.bin
	RET
