; ALIGN as the last code statement before an ORG back to a lower location.
	ORG	20h
	LI	R1,1
	ALIGN	4
	ORG	10h
	LI	R2,2
