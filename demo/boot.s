; Power-on and reset entry shared by every cartridge built here. The program supplies `main` and `nmi`.
;
; The console starts with every register zero, so its first instruction is a BRK at $0000 that enters the
; cartridge through $FFFE; a chip reset enters through $FFFC instead. Both lead here, and nothing is assumed
; about the stack, the flags or the registers that either way leaves behind. A stray BRK restarts the
; cartridge cleanly for the same reason.

.include "nes.inc"

.import main, nmi
.export reset

.segment "CODE"

reset:
    sei                     ; no interrupts until we ask for the NMI
    cld                     ; binary arithmetic only
    ldx #$FF
    txs                     ; empty stack
    inx                     ; X = 0
    stx PPUCTRL             ; NMI off
    stx PPUMASK             ; rendering off while the screen is built
    bit PPUSTATUS           ; drop a vertical-blank flag left over from before the reset

@first_vblank:
    bit PPUSTATUS
    bpl @first_vblank

    txa                     ; clear all 2 KB of RAM (the stack is empty, so that is safe)
@clear_ram:
    sta $0000,x
    sta $0100,x
    sta $0200,x
    sta $0300,x
    sta $0400,x
    sta $0500,x
    sta $0600,x
    sta $0700,x
    inx
    bne @clear_ram

    lda #HIDDEN_Y           ; every sprite of the shadow page off screen
@hide_sprites:
    sta OAM_PAGE * 256,x
    inx
    bne @hide_sprites
    stx $2003               ; and into sprite memory at once: it starts as zeros, which would put all
    lda #OAM_PAGE           ; 64 sprites at the top-left corner on the first frame drawn
    sta OAMDMA

@second_vblank:
    bit PPUSTATUS
    bpl @second_vblank
    jmp main

.segment "VECTORS"
    .word nmi               ; $FFFA: vertical blank
    .word reset             ; $FFFC: reset
    .word reset             ; $FFFE: BRK (and IRQ, which this console never raises)
