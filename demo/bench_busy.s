; Benchmark cartridge "busy": every frame, all 960 name-table cells get a new tile number (cell n shows
; tile n + frame count, mod 256), so every cell differs from the previous frame and the whole background
; has to be redrawn each time. It measures the cost of the busiest possible frame.
;
; 960 writes take far longer than vertical blank, so they run with rendering on, timed to fall between
; two drawn frames: the screen is drawn four blocks of eight lines after the NMI (when vertical blank
; ends), so after the NMI the loop first waits out those four blocks (at most 4 x 8 x 115 = 3680 cycles;
; the wait is about 4250), then writes all cells (about 10600 cycles). That is done well before the next
; NMI even at the smallest setting of 80 cycles a line (20480 cycles a frame), so each drawn frame shows
; one complete set of numbers.

.include "nes.inc"

.export main, nmi

frames = $10                ; counted by the NMI
tmp0   = $00

.segment "CODE"

main:
    bit PPUSTATUS
@vblank:
    bit PPUSTATUS
    bpl @vblank
    lda #CTRL_NMI | CTRL_SPR_1000
    sta PPUCTRL
    lda #MASK_BG | MASK_SPR
    sta PPUMASK

@frame:
    lda frames
@wait:
    cmp frames
    beq @wait

    ldy #6                  ; wait until this frame has been drawn: 6 x ~707 cycles
@delay_outer:
    ldx #140
@delay:
    dex
    bne @delay
    dey
    bne @delay_outer

    lda #>NAMETABLE
    sta PPUADDR
    lda #<NAMETABLE
    sta PPUADDR
    ldx frames              ; first cell's tile number
    lda #4                  ; 4 x 240 = 960 cells
    sta tmp0
@pass:
    ldy #240
@cell:
    stx PPUDATA
    inx
    dey
    bne @cell
    dec tmp0
    bne @pass
    jmp @frame

nmi:
    pha
    lda #0
    sta $2003
    lda #OAM_PAGE           ; every sprite hidden (the start-up code set them so)
    sta OAMDMA
    inc frames
    pla
    rti
