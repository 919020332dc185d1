; Operands that the instruction's form does not take.
        .CODE
        ADDI R1, N             ; espera: erro [101] col 18 ajuda "ADDI Rn, #K, com K de -8 a 15 (ADDI le de 0 a 15); rotulo nao aceito"
        ADD  R1                ; espera: erro [101] col 9 ajuda "ADD Rn, Rm"
        LDL  R1, R2            ; espera: erro [101] col 18 ajuda "LDL Rn, #K, com K de -128 a 255"
        OUT  R3, #1, #2        ; espera: erro [101] col 22 ajuda "OUT Rn, #K"
        HLT
        .ENDCODE
N:      DB   #3
