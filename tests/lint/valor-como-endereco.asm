; A label's value where its address was meant: the register that LDL and LDH load with the
; value of TABELA is then read by LD as an address. The value of PONTEIRO is an address.
        .CODE
        LDL  R1, TABELA        ; espera: aviso [valor-como-endereco] col 18 ajuda "#TABELA" diz "a linha 6 le R1 como endereco"
        LDH  R1, TABELA
        LD   R2, R1
        LDL  R3, PONTEIRO
        LDH  R3, PONTEIRO
        LD   R4, R3
        LDL  R5, TABELA
        ADD  R5, R2
        LDL  R6, TABELA
        LDL  R6, #0
        ST   R5, R6
        HLT
        .ENDCODE
TABELA:   DB   #5
PONTEIRO: DB   #TABELA
