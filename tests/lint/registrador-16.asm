; Registers past R15, with a label R1 declared (no near name is offered for R16).
        .CODE
R1:     LDL  R16, #2           ; espera: erro [101] col 14 ajuda "R0 a R15" ; espera: aviso [rotulo-registrador]
        ADD  R16, R1           ; espera: erro [101] col 14 ajuda "R0 a R15"
        ADD  R20, R1           ; espera: erro [101] col 14 ajuda "R0 a R15"
        MOV  R2, R16           ; espera: erro [101] col 18 ajuda "R0 a R15"
        HLT
        .ENDCODE
