; Constants out of their fields, and a jump too far.
        .CODE
INICIO: ADDI R1, #20           ; espera: erro [114]
        ADDI R1, #-9           ; espera: erro [114]
        ADDI R1, #15
        ADDI R1, #20H          ; espera: erro [114] diz "#20H (32) nao cabe no campo de 4 bits de ADDI"
        LDL  R2, #300          ; espera: erro [115]
        JZD  #5000             ; espera: erro [116]
        .ORG #3000
        JMPD INICIO            ; espera: erro [116] col 14 ; espera: aviso [fora-de-posicao]
        HLT
        .ENDCODE
DADO:   DB   #1, #70000        ; espera: erro [117] diz "#70000 nao cabe numa palavra de 16 bits de DB"
