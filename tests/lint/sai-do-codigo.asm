; A program whose last instruction is no HLT: the run goes on into the data after it.
        .CODE
INICIO: LDL  R1, #3
LACO:   SUBI R1, #1
        JZD  FIM
        JMPD LACO
FIM:    OUT  R1, #1            ; espera: aviso [sai-do-codigo] col 9 diz "onde esta o dado TABELA"
        .ENDCODE
TABELA: DB   #5
