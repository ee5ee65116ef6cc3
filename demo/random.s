; Pseudo-random numbers: a 16-bit Galois shift register with the feedback taps $0039, which runs through
; all 65535 non-zero states. Nothing but the seed decides the sequence, so a game can be replayed.

.include "ram.inc"
.include "game.inc"

.segment "CODE"

; Seeds the generator from the frame count (the moment the player pressed Start).
seed_random:
    lda frame_lo
    sta seed_lo
    lda frame_hi
    sta seed_hi
    ora seed_lo
    bne @seeded
    inc seed_lo             ; zero would stay zero for ever
@seeded:
    rts

; Returns eight new bits in A. Changes Y; keeps X.
rand:
    ldy #8
    lda seed_lo
@bit:
    asl a
    rol seed_hi
    bcc @no_feedback
    eor #$39
@no_feedback:
    dey
    bne @bit
    sta seed_lo
    rts
