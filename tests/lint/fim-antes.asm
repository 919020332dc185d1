; The end of the code before its beginning, and a name in the wrong case.
        .ENDCODE               ; espera: erro [104]
        .CODE
        LDL  R1, CONTAÇÃO      ; espera: erro [112]
        HLT
        .ENDCODE
contação: DB #3
