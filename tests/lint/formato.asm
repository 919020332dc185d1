; Lines that the first pass refuses, one error each.
        .CODE
        .CODE                  ; espera: erro [102]
INICIO: ADD  R1                ; espera: erro [101] col 9
        ADDD R1, R2            ; espera: erro [101]
        .FOO #5                ; espera: erro [110]
        NOP  R1                ; espera: erro [101]
        NOP  HLT               ; espera: erro [109]
        LDL  R1, OUTRO:        ; espera: erro [108]
INICIO: NOP                    ; espera: erro [100]
        LDL  R2, contador      ; espera: erro [112]
        LDL  R3, #inico        ; espera: erro [112]
        HLT
        .ENDCODE
        DB   #5                ; espera: erro [107]
        .ENDDATA               ; espera: erro [103]
