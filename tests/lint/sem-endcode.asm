; A .CODE whose .ENDCODE never comes.
        .CODE                  ; espera: aviso [fim-do-codigo] col 9 ajuda "linha 4"
        LDL  R1, #5
        HLT
DADO:   DB   #3
