; The trace driver of QORA42x chips (chip-class flag 10000H) (resource "DEVICE_DRIVER" 11003).
; What it does and the words the IDE patches: trace-driver.inc.
$INCLUDE trace-driver.inc
        END
