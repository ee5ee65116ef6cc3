; iNES header: one 16 KB program page, one 8 KB character page, mapper 0, no battery, no trainer.
.segment "HEADER"
    .byte "NES", $1A
    .byte 1                 ; program pages
    .byte 1                 ; character pages
    .byte $00, $00          ; mapper 0, horizontal mirroring
    .res 8, $00
