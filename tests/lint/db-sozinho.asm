; A label alone on its line, and its DB on the next.
        .CODE
        LDL  R1, #TABELA
        HLT
        .ENDCODE
TABELA:
        DB   #5, #6            ; espera: erro [107] col 9 ajuda "TABELA: DB #5, #6"
        DB   #7                ; espera: erro [107] ajuda "NOME: DB #7"
