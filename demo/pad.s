; Reads the first pad: all eight buttons, in the order the pad sends them (A, B, Select, Start, Up, Down,
; Left, Right), so that A ends in bit 7 and Right in bit 0 (BUTTON_ values of nes.inc).

.include "nes.inc"
.include "ram.inc"
.include "game.inc"

.segment "CODE"

; Sets `buttons` to the buttons held and `pressed` to those that were not held at the last read.
read_pad:
    lda buttons
    sta tmp0
    lda #1
    sta JOYPAD1             ; latch the buttons; the next eight reads return them one by one
    lda #0
    sta JOYPAD1
    ldx #8
@button:
    lda JOYPAD1
    lsr a                   ; the button is bit 0
    rol buttons
    dex
    bne @button
    lda tmp0
    eor #$FF
    and buttons
    sta pressed
    rts
