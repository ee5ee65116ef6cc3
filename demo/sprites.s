; Pattern table 1 ($1000-$1FFF of the character page): sprites. Transparent pixels are white, like the
; playing field behind them, so sprites look the same whether or not the screen draws them with a mask.

.include "chr.inc"
.include "tiles.inc"
.include "art.inc"

.segment "CHR1"
table1:

AT_TILE table1, SPR_BLOCK
    ART_BLOCK
AT_TILE table1, SPR_GEM
    ART_GEM
AT_TILE table1, SPR_BOMB
    ART_BOMB

AT_TILE table1, SPR_SPARKLE ; shown briefly where something was caught
    ROW "...#...."
    ROW "...#...."
    ROW ".#.+.#.."
    ROW "..+#+..."
    ROW "##+#+##."
    ROW "..+#+..."
    ROW ".#.+.#.."
    ROW "...#...."

AT_TILE table1, SPR_SPLAT   ; a bomb going off, or a block smashed on the ground
    ROW "o..#..o."
    ROW ".o.#.o.."
    ROW "..+#+..."
    ROW "###o###."
    ROW "..+#+..."
    ROW ".o.#.o.."
    ROW "o..#..o."
    ROW "........"

; The player, 16 x 16, facing right: a basket held over a round little body.
AT_TILE table1, SPR_PLAYER_TL
    ROW "##......"
    ROW "#o#....."
    ROW ".#o#####"
    ROW ".#o+o+o+"
    ROW "..#o+o+o"
    ROW "...#####"
    ROW "......#."
    ROW "......#."
AT_TILE table1, SPR_PLAYER_TR
    ROW "......##"
    ROW ".....#o#"
    ROW "#####o#."
    ROW "o+o+oo#."
    ROW "+o+oo#.."
    ROW "#####..."
    ROW ".#......"
    ROW ".#......"
AT_TILE table1, SPR_PLAYER_BL
    ROW "....####"
    ROW "...#++++"
    ROW "..#+++++"
    ROW "..#+++++"
    ROW "..#+++++"
    ROW "..#+++++"
    ROW "...#++++"
    ROW "..###..."
AT_TILE table1, SPR_PLAYER_BR
    ROW "####...."
    ROW "++++#..."
    ROW "++..+#.."
    ROW "++.#+#.."
    ROW "+++++#.."
    ROW "oooo+#.."
    ROW "++++#..."
    ROW "...###.."

AT_TILE table1, 256
