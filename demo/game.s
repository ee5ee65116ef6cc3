; "Block Catch": the main loop, the NMI handler and the screen switching of the demo game.
;
; One pass of the main loop per frame: wait for the NMI, read the pad, run the current state. The NMI copies
; the sprite shadow by DMA and writes out the picture updates the main loop queued in vram_buf, so the name
; table is only touched during vertical blank or with rendering off.

.include "nes.inc"
.include "ram.inc"
.include "game.inc"

.export main, nmi

.segment "CODE"

main:
    jsr draw_title          ; rendering is still off after the start-up code
@frame:
    jsr wait_frame
    jsr read_pad
    lda state
    cmp #STATE_TITLE
    beq @title
    cmp #STATE_PLAYING
    beq @playing
    cmp #STATE_PAUSED
    beq @paused
    cmp #STATE_LOST
    beq @lost
    jsr over_frame
    jmp @frame
@title:
    jsr title_frame
    jmp @frame
@playing:
    jsr play_frame
    jmp @frame
@paused:
    jsr paused_frame
    jmp @frame
@lost:
    jsr lost_frame
    jmp @frame

; Title: Start begins a game; the generator is seeded from the frame count at that moment, so a given
; input script always plays the same game.
title_frame:
    lda pressed
    and #BUTTON_START
    beq @blink
    jsr seed_random
    jsr start_play
    jmp draw_game
@blink:
    jmp queue_title_blink

paused_frame:
    lda pressed
    and #BUTTON_START
    beq @still
    lda #STATE_PLAYING
    sta state
    lda #0                  ; clear the word
    jmp queue_pause_text
@still:
    rts

over_frame:
    lda pressed
    and #BUTTON_START
    beq @wait
    lda #STATE_TITLE
    sta state
    jmp draw_title
@wait:
    rts

; Waits for the next NMI. Only call with the NMI on.
wait_frame:
    lda frame_lo
@wait:
    cmp frame_lo
    beq @wait
    rts

; Turns NMI and rendering off so that a whole screen can be written. When the screen was live, the sprites
; are hidden first and a drawn frame is let by, so that no picture of a sprite is left saved under it.
screen_off:
    lda screen_live
    beq @off
    lda #HIDDEN_Y
    ldx #0
@hide:
    sta OAM,x
    inx
    inx
    inx
    inx
    bne @hide
    jsr wait_frame          ; this NMI copies the hidden sprites
    jsr wait_frame          ; and the frame after it has been drawn without them
@off:
    lda #0
    sta PPUCTRL
    sta PPUMASK
    sta screen_live
    rts

; Waits for vertical blank (by polling: the NMI is off) and turns NMI, background and sprites on.
screen_on:
    bit PPUSTATUS
@wait:
    bit PPUSTATUS
    bpl @wait
    lda #CTRL_NMI | CTRL_SPR_1000
    sta PPUCTRL
    lda #MASK_BG | MASK_SPR
    sta PPUMASK
    lda #1
    sta screen_live
    rts

; Ends the runs queued in vram_buf and hands them to the next NMI.
queue_done:
    ldx vram_len
    lda #0
    sta vram_buf,x
    lda #1
    sta vram_ready
    rts

nmi:
    pha
    txa
    pha
    tya
    pha

    lda #0
    sta $2003               ; sprite memory address 0, then copy the shadow page
    lda #OAM_PAGE
    sta OAMDMA

    lda vram_ready
    beq @counted
    ldy #0
@run:
    lda vram_buf,y
    beq @flushed
    sta PPUADDR
    lda vram_buf+1,y
    sta PPUADDR
    ldx vram_buf+2,y
    iny
    iny
    iny
@byte:
    lda vram_buf,y
    sta PPUDATA
    iny
    dex
    bne @byte
    beq @run
@flushed:
    lda #0
    sta vram_len
    sta vram_ready

@counted:
    inc frame_lo
    bne @done
    inc frame_hi
@done:
    pla
    tay
    pla
    tax
    pla
    rti
