; The trace driver of the QORB6xx, QORB630, QORB7x0 and QORCxxx chips (chip-class flag 20000H); it uses only
; the instructions every one of them runs (resource "DEVICE_DRIVER" 11004).
; What it does and the words the IDE patches: trace-driver.inc.
$INCLUDE trace-driver.inc
        END
