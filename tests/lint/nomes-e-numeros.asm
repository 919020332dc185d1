; A label named like an instruction, binary written as elsewhere, and a DB line with four
; slips: one erro each line, the DB's notes naming every operand to fix.
        .CODE
        JSRD sub               ; espera: erro [109] col 14 diz "o rotulo SUB: (linha 8)" ajuda "SUB1"
        LDL  R1, #0b1011       ; espera: erro [112] col 18 ajuda "#1011B"
        LDL  R2, #TABELA
        HLT
sub:    RET
        .ENDCODE
TABELA: DB   10, 20, 0x1F, 5   ; espera: erro [112] col 14 diz "10, 20, 0x1F, 5" ajuda "#5"
