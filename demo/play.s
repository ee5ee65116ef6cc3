; Playing the game: the player, the falling blocks, gems and bombs, the little effects, and the sprites.

.include "nes.inc"
.include "ram.inc"
.include "tiles.inc"
.include "game.inc"

PLAYER_MIN_X = 8            ; inside the walls (columns 1-30)
PLAYER_MAX_X = 232
PLAYER_MIN_Y = 152
PLAYER_MAX_Y = 200          ; standing on the ground (row 27 starts at 216)
FALL_START_Y = 24           ; just below the status rows
GROUND_Y     = 208          ; a falling thing this low has hit the ground
START_LIVES  = 3
HURT_FRAMES  = 90
LOST_FRAMES  = 90
FX_FRAMES    = 20
FIRST_SPAWN  = 60          ; frames from the start of a game to the first falling thing

; Sprites: 0-3 the player, 4-11 the falling things, 12-15 the effects.
OAM_PLAYER = OAM
OAM_OBJ    = OAM + 4 * 4
OAM_FX     = OAM + 12 * 4

.segment "RODATA"
; By level: fall speed in sixteenths of a pixel per frame, frames between two falling things, and how
; many eighths of them are bombs.
fall_speed:     .byte 16, 20, 24, 30, 36, 44, 52, 64
spawn_interval: .byte 64, 56, 48, 42, 36, 32, 28, 24
bomb_eighths:   .byte  1,  1,  2,  2,  2,  3,  3,  3
MAX_LEVEL = 7
; By kind: points for a catch.
kind_points:    .byte 1, 5, 0

.segment "CODE"

; A new game: score 0, three lives, nothing falling yet, the player standing in the middle.
start_play:
    lda #0
    sta score_lo
    sta score_hi
    sta level
    sta caught
    sta facing
    sta hurt_timer
    sta fx_next
    lda #START_LIVES
    sta lives
    lda #(PLAYER_MIN_X + PLAYER_MAX_X) / 2
    sta player_x
    lda #PLAYER_MAX_Y
    sta player_y
    lda #FIRST_SPAWN
    sta spawn_timer
    ldx #MAX_OBJ - 1
    lda #$FF
@free:
    sta obj_y,x
    dex
    bpl @free
    ldx #MAX_FX - 1
    lda #0
@fx_off:
    sta fx_timer,x
    dex
    bpl @fx_off
    lda #STATE_PLAYING
    sta state
    rts

play_frame:
    lda pressed
    and #BUTTON_START
    beq @run
    lda #STATE_PAUSED
    sta state
    lda #1                  ; show the word
    jmp queue_pause_text
@run:
    jsr move_player
    jsr spawn_object
    jsr move_objects
    jsr tick_effects
    jsr build_sprites
    jmp queue_status

; After the last life: the field stands still while the effects finish, then the game-over box.
lost_frame:
    jsr tick_effects
    jsr build_sprites
    jsr queue_status
    dec lost_timer
    bne @wait
    jsr update_hiscore
    lda #STATE_OVER
    sta state
    jmp draw_game_over
@wait:
    rts

; Arrows move the player two pixels a frame; holding A dashes (four), holding B creeps (one).
move_player:
    ldy #2
    lda buttons
    and #BUTTON_A
    beq @no_dash
    ldy #4
@no_dash:
    lda buttons
    and #BUTTON_B
    beq @no_creep
    ldy #1
@no_creep:
    sty tmp0

    lda buttons
    and #BUTTON_LEFT
    beq @not_left
    lda #1
    sta facing
    lda player_x
    sec
    sbc tmp0
    cmp #PLAYER_MIN_X
    bcs @store_left
    lda #PLAYER_MIN_X
@store_left:
    sta player_x
@not_left:
    lda buttons
    and #BUTTON_RIGHT
    beq @not_right
    lda #0
    sta facing
    lda player_x
    clc
    adc tmp0
    cmp #PLAYER_MAX_X + 1
    bcc @store_right
    lda #PLAYER_MAX_X
@store_right:
    sta player_x
@not_right:
    lda buttons
    and #BUTTON_UP
    beq @not_up
    lda player_y
    sec
    sbc tmp0
    cmp #PLAYER_MIN_Y
    bcs @store_up
    lda #PLAYER_MIN_Y
@store_up:
    sta player_y
@not_up:
    lda buttons
    and #BUTTON_DOWN
    beq @not_down
    lda player_y
    clc
    adc tmp0
    cmp #PLAYER_MAX_Y + 1
    bcc @store_down
    lda #PLAYER_MAX_Y
@store_down:
    sta player_y
@not_down:
    rts

; Every spawn_interval frames a block, a gem or a bomb starts falling from a random column, when a slot
; is free.
spawn_object:
    dec spawn_timer
    bne @rts
    ldy level
    lda spawn_interval,y
    sta spawn_timer
    ldx #0
@find:
    lda obj_y,x
    cmp #$FF
    beq @found
    inx
    cpx #MAX_OBJ
    bne @find
@rts:
    rts
@found:
    jsr rand                ; column: 8-232 in steps of 8 (29 of the 32 values are taken) ...
    and #$F8
    cmp #225
    bcs @found
    adc #PLAYER_MIN_X       ; (carry is clear)
    sta tmp0
    jsr rand                ; ... plus 0-7 pixels, so 8-239: inside the walls
    and #7
    clc
    adc tmp0
    sta obj_x,x
    jsr rand
    and #7
    sta tmp0                ; 0-7: below bomb_eighths a bomb, 7 a gem, otherwise a block
    ldy level
    cmp bomb_eighths,y
    bcs @not_bomb
    lda #KIND_BOMB
    bne @kind
@not_bomb:
    cmp #7
    bne @block
    lda #KIND_GEM
    bne @kind
@block:
    lda #KIND_BLOCK
@kind:
    sta obj_kind,x
    lda #FALL_START_Y
    sta obj_y,x
    lda #0
    sta obj_frac,x
    rts

move_objects:
    ldx #0
@slot:
    lda obj_y,x
    cmp #$FF
    beq @next
    ldy level               ; fall: add the level's speed in sixteenths of a pixel
    lda obj_frac,x
    clc
    adc fall_speed,y
    tay
    and #$0F
    sta obj_frac,x
    tya
    lsr a
    lsr a
    lsr a
    lsr a
    clc
    adc obj_y,x
    sta obj_y,x
    jsr touches_player
    bcc @not_caught
    jsr catch_object
    jmp @next
@not_caught:
    lda obj_y,x
    cmp #GROUND_Y
    bcc @next
    jsr land_object
@next:
    inx
    cpx #MAX_OBJ
    bne @slot
    rts

; Carry set when the falling thing in slot X overlaps the player (each box shrunk a little, to be fair):
; its column minus the player's within -5..13 and its row minus the player's within -6..13. The sums below
; cannot wrap into the accepted range, because both positions stay inside the field.
touches_player:
    lda obj_x,x
    sec
    sbc player_x
    clc
    adc #5
    cmp #19
    bcs @no
    lda obj_y,x
    sec
    sbc player_y
    clc
    adc #6
    cmp #20
    bcs @no
    sec
    rts
@no:
    clc
    rts

; The player caught the thing in slot X: points and a sparkle for a block or a gem, a lost life for a bomb.
catch_object:
    lda obj_kind,x
    cmp #KIND_BOMB
    bne @good
    lda #SPR_SPLAT
    jsr effect_over_player
    jsr lose_life
    jmp free_slot
@good:
    lda #SPR_SPARKLE
    jsr effect_over_player
    ldy obj_kind,x
    lda kind_points,y
    jsr add_points
    inc caught              ; ten catches make the next level
    lda caught
    cmp #10
    bcc free_slot
    lda #0
    sta caught
    lda level
    cmp #MAX_LEVEL
    bcs free_slot
    inc level
free_slot:
    lda #$FF
    sta obj_y,x
    rts

; The thing in slot X reached the ground: a block or gem lost costs a life, a bomb just goes off.
land_object:
    lda obj_kind,x
    cmp #KIND_BOMB
    beq @splat
    jsr lose_life
@splat:
    lda obj_x,x
    sta tmp1
    lda #GROUND_Y
    ldy #SPR_SPLAT
    jsr start_effect
    jmp free_slot

; A life goes, unless the player is still blinking from the last one.
lose_life:
    lda hurt_timer
    bne @spared
    lda #HURT_FRAMES
    sta hurt_timer
    dec lives
    bne @spared
    lda #STATE_LOST
    sta state
    lda #LOST_FRAMES
    sta lost_timer
@spared:
    rts

; Effect tile A, in the column of slot X, just above the player's basket.
effect_over_player:
    tay
    lda obj_x,x
    sta tmp1
    lda player_y
    sec
    sbc #10
; Starts effect tile Y at row A, column tmp1, in the next effect slot. Keeps X.
start_effect:
    stx tmp0
    ldx fx_next
    sta fx_y,x
    lda tmp1
    sta fx_x,x
    tya
    sta fx_tile,x
    lda #FX_FRAMES
    sta fx_timer,x
    inx
    txa
    and #MAX_FX - 1
    sta fx_next
    ldx tmp0
    rts

; Effects count down, and so does the blinking after a lost life; a sparkle drifts up one pixel every
; other frame.
tick_effects:
    lda hurt_timer
    beq @effects
    dec hurt_timer
@effects:
    ldx #MAX_FX - 1
@slot:
    lda fx_timer,x
    beq @next
    dec fx_timer,x
    lda fx_tile,x
    cmp #SPR_SPARKLE
    bne @next
    lda fx_timer,x
    and #1
    beq @next
    dec fx_y,x
@next:
    dex
    bpl @slot
    rts

; Fills the sprite shadow from the game state; the next NMI copies it.
build_sprites:
    lda hurt_timer          ; blinking after a lost life: hidden four frames out of eight
    and #4
    beq @visible
    lda #HIDDEN_Y           ; (HIDDEN_Y + 8 for the bottom row is still below the screen)
    bne @rows
@visible:
    lda player_y
@rows:
    sta OAM_PLAYER
    sta OAM_PLAYER + 4
    clc
    adc #8
    sta OAM_PLAYER + 8
    sta OAM_PLAYER + 12
    lda player_x
    sta OAM_PLAYER + 3
    sta OAM_PLAYER + 11
    clc
    adc #8
    sta OAM_PLAYER + 7
    sta OAM_PLAYER + 15
    ldy facing              ; facing left: the halves change places and each is mirrored
    lda left_half_tile,y
    sta OAM_PLAYER + 1
    lda right_half_tile,y
    sta OAM_PLAYER + 5
    lda left_half_tile + 2,y
    sta OAM_PLAYER + 9
    lda right_half_tile + 2,y
    sta OAM_PLAYER + 13
    lda facing_attr,y
    sta OAM_PLAYER + 2
    sta OAM_PLAYER + 6
    sta OAM_PLAYER + 10
    sta OAM_PLAYER + 14
@objects:
    ldx #0
    ldy #0
@object:
    lda obj_y,x             ; a free slot's $FF hides its sprite
    sta OAM_OBJ,y
    lda obj_kind,x
    sta OAM_OBJ + 1,y
    lda #0
    sta OAM_OBJ + 2,y
    lda obj_x,x
    sta OAM_OBJ + 3,y
    iny
    iny
    iny
    iny
    inx
    cpx #MAX_OBJ
    bne @object
    ldx #0
    ldy #0
@effect:
    lda #HIDDEN_Y
    sta tmp0
    lda fx_timer,x
    beq @hidden
    lda fx_y,x
    sta tmp0
@hidden:
    lda tmp0
    sta OAM_FX,y
    lda fx_tile,x
    sta OAM_FX + 1,y
    lda #0
    sta OAM_FX + 2,y
    lda fx_x,x
    sta OAM_FX + 3,y
    iny
    iny
    iny
    iny
    inx
    cpx #MAX_FX
    bne @effect
    rts

.segment "RODATA"
; Player tiles by facing (0 right, 1 left), for the left-hand and the right-hand sprite of each row (top row
; at +0, bottom row at +2), and the attribute (bit 6: mirrored).
left_half_tile:   .byte SPR_PLAYER_TL, SPR_PLAYER_TR, SPR_PLAYER_BL, SPR_PLAYER_BR
right_half_tile:  .byte SPR_PLAYER_TR, SPR_PLAYER_TL, SPR_PLAYER_BR, SPR_PLAYER_BL
facing_attr:        .byte $00, $40
