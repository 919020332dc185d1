; A label written without its colon: one erro, at its definition; its uses are a note of it.
        .CODE
        LDL  R1, #5
VOLTA   SUBI R1, #1            ; espera: erro [101] col 1 ajuda "VOLTA:"
        JZD  FIM
        JMPD VOLTA
FIM     HLT                    ; espera: erro [101] col 1 ajuda "FIM:"
PULA    NOP                    ; espera: erro [101] col 1 diz "as linhas 9, 10, 11, 12, 13, 14, 15, 16, 17, 18 e mais 2, que o usam"
        JZD  PULA
        JZD  PULA
        JZD  PULA
        JZD  PULA
        JZD  PULA
        JZD  PULA
        JZD  PULA
        JZD  PULA
        JZD  PULA
        JZD  PULA
        JZD  PULA
        JZD  PULA
        .ENDCODE
