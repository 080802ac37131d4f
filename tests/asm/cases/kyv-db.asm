; DB packs bytes into words, low half first; an odd count leaves a half word that the next
; statement fills with a zero byte, with a level 3 warning at that statement.
; ARGS: -t QORB620
; EXPECT-WARNING: 12: DB filled with zero byte
; EXPECT-LISTING: 00010\t..01\t\tDB\t1,2,3
; EXPECT-LISTING: 00010\t02..\t
; EXPECT-LISTING: 00011\t..03\t
; EXPECT-LISTING: 00011\t00..
; EXPECT-LISTING: 00012\t1234 \t\tDW\t0x1234
	ORG	0x10
	DB	1,2,3
	DW	0x1234
	END
