        .CODE
START:  JMPD MAIN
MULT:   PUSH R2
        LDL  R3, #0
        LDH  R3, #0
AGAIN:  ADD  R3, R1
        SUBI R2, #1
        JZD  BACK
        JMPD AGAIN
BACK:   POP  R2
        RET
MAIN:   LDL  R4, #A
        LDH  R4, #A
        LD   R1, R4
        ADDI R4, #1
        LD   R2, R4
        JSRD MULT
        LDL  R7, #PROD
        LDH  R7, #PROD
        ST   R3, R7
        OUT  R3, #2
        HLT
        .ENDCODE
        .DATA
A:      DB   #300
B:      DB   #7
PROD:   DB   #0
        .ENDDATA
