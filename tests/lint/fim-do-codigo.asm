; An instruction after the .ENDCODE: it is assembled as code all the same.
        .CODE
        LDL  R1, #5
        HLT
        .ENDCODE
DOBRO:  ADD  R1, R1            ; espera: aviso [fim-do-codigo] col 9 diz "depois do .ENDCODE (linha 5)"
        HLT
DADO:   DB   #3
