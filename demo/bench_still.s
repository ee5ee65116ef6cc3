; Benchmark cartridge "still": draws a full screen once, then idles in its NMI-driven loop. Nothing on
; the screen ever changes, so it measures the cost of an unchanged frame.

.include "nes.inc"

.export main, nmi

frames = $10                ; counted by the NMI
tmp0   = $00

.segment "CODE"

main:
    ; Rendering is off after the start-up code. Cell n of the name table gets tile n (mod 256), so all 256
    ; tiles are on the screen.
    lda #>NAMETABLE
    sta PPUADDR
    lda #<NAMETABLE
    sta PPUADDR
    ldx #0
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

    bit PPUSTATUS
@vblank:
    bit PPUSTATUS
    bpl @vblank
    lda #CTRL_NMI | CTRL_SPR_1000
    sta PPUCTRL
    lda #MASK_BG | MASK_SPR
    sta PPUMASK

@idle:                      ; one pass per frame, doing nothing
    lda frames
@wait:
    cmp frames
    beq @wait
    jmp @idle

nmi:
    pha
    lda #0
    sta $2003
    lda #OAM_PAGE           ; every sprite hidden (the start-up code set them so)
    sta OAMDMA
    inc frames
    pla
    rti
