; Labels that end in H or B are read as numbers after #.
        .CODE
        LDL  R1, #TAB          ; espera: erro [106] col 18
        LDL  R2, #LOOPB        ; espera: erro [106]
        LDL  R3, #PATH         ; espera: erro [105]
        LDL  R4, #ACH          ; espera: aviso [nome-lido-como-numero]
        HLT
        .ENDCODE
TAB:    DB   #1
LOOPB:  DB   #2
PATH:   DB   #3
ACH:    DB   #4
