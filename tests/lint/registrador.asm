; A label named like a register, and a label's value taken for its address.
        .CODE
R1:     LDL  R2, CONTA         ; espera: aviso [rotulo-registrador]
        LDL  R3, R1            ; espera: erro [101]
        LDL  R3, #R1
        LDL  R4, TABELA        ; espera: aviso [valor-de-rotulo]
        LDL  R5, PONTEIRO      ; espera: aviso [valor-de-rotulo]
        LDL  R6, ZERO
        WORD #TABELA           ; a word of 16 bits takes the address as it is: no aviso
        HLT
        .ENDCODE
CONTA:  DB   #3
TABELA: DB
PONTEIRO: DB SEGUINTE
SEGUINTE: DB ULTIMO
ULTIMO: DB #7
ZERO:   DB   #0
