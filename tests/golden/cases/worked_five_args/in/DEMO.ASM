; demo
        .CODE
START:  LDL R1, BUF
        JMPD START
        .ENDCODE
BUF:    DB #12H, #34H
