; The trace driver of QORA43x chips (resource "DEVICE_DRIVER" 11005).
; What it does and the words the IDE patches: trace-driver.inc.
$INCLUDE trace-driver.inc
        END
