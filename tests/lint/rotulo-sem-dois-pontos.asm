; A label written without its colon: one erro, at its definition; its uses are a note of it.
        .CODE
        LDL  R1, #5
VOLTA   SUBI R1, #1            ; espera: erro [101] col 1 ajuda "VOLTA:"
        JZD  FIM
        JMPD VOLTA
FIM     HLT                    ; espera: erro [101] col 1 ajuda "FIM:"
        .ENDCODE
