; Screens of the demo game: the title, the playing field and the game-over box, laid out as text (see
; SCREEN_CHARMAP in tiles.inc for the characters that stand for tiles), and the routines that draw them.

.include "nes.inc"
.include "ram.inc"
.include "tiles.inc"
.include "game.inc"

; Cells that the game rewrites: NAMETABLE + row * 32 + column.
PRESS_START_CELL = NAMETABLE + 25 * 32 + 10     ; title: "PRESS START", blinking
TITLE_HI_CELL    = NAMETABLE + 27 * 32 + 15     ; title: best score
SCORE_CELL       = NAMETABLE + 1 * 32 + 8       ; field: score digits
PAUSE_CELL       = NAMETABLE + 1 * 32 + 13      ; field: "PAUSE" while paused
FIELD_HI_CELL    = NAMETABLE + 1 * 32 + 23      ; field: best score
HEARTS_CELL      = NAMETABLE + 1 * 32 + 28      ; field: one heart per life
BOX_SCORE_CELL   = NAMETABLE + 14 * 32 + 17     ; game-over box: final score

.export SCORE_CELL, HEARTS_CELL

; One screen row of exactly 32 cells.
.macro LINE text
    .assert .strlen(text) = 32, error, "a screen row has 32 cells"
    .byte text
.endmacro

.segment "RODATA"
SCREEN_CHARMAP

title_layout:
    LINE "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~"
    LINE "~                              ~"
    LINE "~     @@  @   @@@ @@@ @ @      ~"
    LINE "~     @ @ @   @ @ @   @ @      ~"
    LINE "~     @@  @   @ @ @   @@       ~"
    LINE "~     @ @ @   @ @ @   @ @      ~"
    LINE "~     @@  @@@ @@@ @@@ @ @      ~"
    LINE "~                              ~"
    LINE "~     @@@ @@@ @@@ @@@ @ @      ~"
    LINE "~     @   @ @  @  @   @ @      ~"
    LINE "~     @   @@@  @  @   @@@      ~"
    LINE "~     @   @ @  @  @   @ @      ~"
    LINE "~     @@@ @ @  @  @@@ @ @      ~"
    LINE "~                              ~"
    LINE "~    #  BLOCK      +1 POINT    ~"
    LINE "~    &  GEM        +5 POINTS   ~"
    LINE "~    $  BOMB       LOSE A LIFE ~"
    LINE "~                              ~"
    LINE "~   MISS A BLOCK: LOSE A LIFE  ~"
    LINE "~                              ~"
    LINE "~       ARROWS     MOVE        ~"
    LINE "~       HOLD A     DASH        ~"
    LINE "~       HOLD B     SLOW        ~"
    LINE "~       START      PAUSE       ~"
    LINE "~                              ~"
    LINE "~         PRESS START          ~"
    LINE "~                              ~"
    LINE "~           HI 0000            ~"
    LINE "~                              ~"
    LINE "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~"
    .res 64, 0                      ; attribute bytes (this console shows no colour)

field_layout:
    LINE "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~"
    LINE "~ SCORE 0000        HI 0000 ***~"
    LINE "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~"
    .repeat 24
    LINE "~                              ~"
    .endrepeat
    LINE "^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^"
    LINE "________________________________"
    LINE "________________________________"
    .res 64, 0

; Runs for write_runs: address high, address low, count, cells; a high byte of 0 ends the list.
.macro BOX_ROW row, text
    .byte .hibyte(NAMETABLE + row * 32 + 8), .lobyte(NAMETABLE + row * 32 + 8), .strlen(text), text
.endmacro
game_over_box:
    BOX_ROW 10, "[==============]"
    BOX_ROW 11, "|              |"
    BOX_ROW 12, "|  GAME  OVER  |"
    BOX_ROW 13, "|              |"
    BOX_ROW 14, "|  SCORE 0000  |"
    BOX_ROW 15, "|              |"
    BOX_ROW 16, "| PRESS  START |"
    BOX_ROW 17, "{==============}"
    .byte 0

press_start_text:
    .byte "PRESS START"
PRESS_START_LEN = * - press_start_text
pause_text:
    .byte "PAUSE"
PAUSE_LEN = * - pause_text

.segment "CODE"

draw_title:
    jsr screen_off
    lda #<title_layout
    ldx #>title_layout
    jsr draw_layout
    lda #>TITLE_HI_CELL
    ldx #<TITLE_HI_CELL
    jsr put_hiscore
    jmp screen_on

draw_game:
    jsr screen_off
    lda #<field_layout
    ldx #>field_layout
    jsr draw_layout
    lda #>FIELD_HI_CELL
    ldx #<FIELD_HI_CELL
    jsr put_hiscore
    jmp screen_on

; The box goes over the field with rendering off; the best score beside it may just have changed.
draw_game_over:
    jsr screen_off
    lda #<game_over_box
    sta ptr
    lda #>game_over_box
    sta ptr+1
    jsr write_runs
    lda #>BOX_SCORE_CELL
    sta PPUADDR
    lda #<BOX_SCORE_CELL
    sta PPUADDR
    lda score_hi
    jsr put_bcd
    lda score_lo
    jsr put_bcd
    lda #>FIELD_HI_CELL
    ldx #<FIELD_HI_CELL
    jsr put_hiscore
    jmp screen_on

; Writes the 1024 bytes at X:A (high:low) to the whole name table, attributes included. Rendering off.
draw_layout:
    sta ptr
    stx ptr+1
    lda #>NAMETABLE
    sta PPUADDR
    lda #<NAMETABLE
    sta PPUADDR
    ldx #4
    ldy #0
@byte:
    lda (ptr),y
    sta PPUDATA
    iny
    bne @byte
    inc ptr+1
    dex
    bne @byte
    rts

; Writes the four digits of the best score at cell A:X (high:low). Rendering off.
put_hiscore:
    sta PPUADDR
    stx PPUADDR
    lda hiscore_hi
    jsr put_bcd
    lda hiscore_lo
    jmp put_bcd

; Writes a list of runs (at ptr, shorter than 256 bytes) to the name table. Rendering off.
write_runs:
    ldy #0
@run:
    lda (ptr),y
    beq @done
    sta PPUADDR
    iny
    lda (ptr),y
    sta PPUADDR
    iny
    lda (ptr),y
    tax
    iny
@cell:
    lda (ptr),y
    sta PPUDATA
    iny
    dex
    bne @cell
    beq @run
@done:
    rts

; Title: every 32 frames "PRESS START" is shown or blanked, in turn.
queue_title_blink:
    lda frame_lo
    and #31
    bne @rts
    QUEUE_RUN PRESS_START_CELL, PRESS_START_LEN
    lda frame_lo
    and #32
    sta tmp0                ; non-zero: the blank half of the period
    ldy #0
@char:
    lda tmp0
    bne @blank
    lda press_start_text,y
    bne @put
@blank:
    lda #' '
@put:
    sta vram_buf,x
    inx
    iny
    cpy #PRESS_START_LEN
    bne @char
    stx vram_len
    jmp queue_done
@rts:
    rts

; Shows "PAUSE" in the status row when A is non-zero, clears it when A is zero.
queue_pause_text:
    sta tmp0
    QUEUE_RUN PAUSE_CELL, PAUSE_LEN
    ldy #0
@char:
    lda tmp0
    beq @blank
    lda pause_text,y
    bne @put
@blank:
    lda #' '
@put:
    sta vram_buf,x
    inx
    iny
    cpy #PAUSE_LEN
    bne @char
    stx vram_len
    jmp queue_done
