; The two halves of a register loaded from two different references.
        .CODE
        LDL  R1, #DADO
        LDH  R1, DADO          ; espera: aviso [ldl-ldh-misturados] col 18 ajuda "LDH R1, #DADO"
        LDL  R2, #DADO
        LDL  R3, #OUTRO
        LDH  R2, #OUTRO        ; espera: aviso [ldl-ldh-misturados] ajuda "LDH R2, #DADO"
        LDH  R3, #OUTRO
        LDL  R4, #DADO
        LDH  R4, #0
        LDL  R5, DADO
        LDH  R5, DADO
        LDL  R6, #DADO
        LDL  R6, #0
        LDH  R6, #OUTRO
        HLT
        .ENDCODE
DADO:   DB   #9
OUTRO:  DB   #7
