; ALIGN as the last statement of the source.
	ORG	11h
	LI	R1,1
	ALIGN	8
