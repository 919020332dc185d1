; Errors from several passes in one run: the assembler would stop at the first.
        .CODE
        LDL  R1 #2 R3          ; espera: erro [101]
        LDL  R2, NADA          ; espera: erro [112]
        ADDI R3, #99           ; espera: erro [114]
VAL:    DB   OUTRO             ; espera: erro [112]
        HLT                    ; espera: aviso [fora-de-posicao]
        .ENDCODE
