        .DATA
TBL:    DB #1, #2, #3
        .ENDDATA
        .ORG #10H
        .CODE
MAIN:   LDL R1, #TBL
        LDH R1, #TBL
        LD  R2, R1
        HLT
        .ENDCODE
