; The score: four decimal digits kept as packed BCD in score_hi:score_lo. The decimal flag is never used
; (this console has no decimal mode); digits are carried by hand.

.include "nes.inc"
.include "ram.inc"
.include "tiles.inc"
.include "game.inc"

.import SCORE_CELL, HEARTS_CELL

.segment "CODE"

; Adds A (1-9) points. The score stops at 9999. Keeps X.
add_points:
    sta tmp0
    lda score_lo
    and #$0F
    clc
    adc tmp0                ; ones + points: 1-18
    cmp #10
    bcc @ones
    adc #5                  ; carry is set, so this adds 6: ones - 10 plus a carry of $10 into the tens
@ones:
    sta tmp0
    lda score_lo
    and #$F0
    clc
    adc tmp0                ; tens (and the carry from the ones)
    cmp #$A0
    bcc @store_lo
    sbc #$A0                ; tens went past 9 (carry is set): keep the ones, carry into the hundreds
    sta score_lo
    lda score_hi
    cmp #$99
    beq @top
    clc
    adc #1
    tay
    and #$0F
    cmp #10                 ; hundreds went past 9?
    tya
    bcc @store_hi
    adc #5                  ; carry is set: adds 6, so $0A becomes $10
@store_hi:
    sta score_hi
    rts
@top:
    lda #$99                ; 9999 and stay there
@store_lo:
    sta score_lo
    rts

; Takes the score as the best score when it is higher.
update_hiscore:
    lda score_hi
    cmp hiscore_hi
    bcc @keep
    bne @new
    lda score_lo
    cmp hiscore_lo
    bcc @keep
    beq @keep
@new:
    lda score_lo
    sta hiscore_lo
    lda score_hi
    sta hiscore_hi
@keep:
    rts

; Writes the two digits of the packed BCD byte in A to the picture data port. Rendering off.
put_bcd:
    pha
    lsr a
    lsr a
    lsr a
    lsr a
    ora #'0'
    sta PPUDATA
    pla
    and #$0F
    ora #'0'
    sta PPUDATA
    rts

; Stores the two digits of the packed BCD byte in A at vram_buf,x and advances X by 2.
queue_bcd:
    pha
    lsr a
    lsr a
    lsr a
    lsr a
    ora #'0'
    sta vram_buf,x
    inx
    pla
    and #$0F
    ora #'0'
    sta vram_buf,x
    inx
    rts

; Queues the score digits and one heart per life for the status row.
queue_status:
    QUEUE_RUN SCORE_CELL, 4
    lda score_hi
    jsr queue_bcd
    lda score_lo
    jsr queue_bcd
    stx vram_len
    QUEUE_RUN HEARTS_CELL, 3
    ldy #0
@heart:
    lda #TILE_BLANK
    cpy lives
    bcs @put                ; a heart for each of the first `lives` cells
    lda #TILE_HEART
@put:
    sta vram_buf,x
    inx
    iny
    cpy #3
    bne @heart
    stx vram_len
    jmp queue_done
