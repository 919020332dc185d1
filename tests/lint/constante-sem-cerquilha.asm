; Constants written without #: the assembler takes them for names.
        .CODE
        LDL  R1, 10            ; espera: erro [112] col 18 ajuda "#10"
        ADDI R1, 5             ; espera: erro [101] col 18 ajuda "#5"
        LDH  R1, 0FFH          ; espera: erro [112] ajuda "#0FFH"
        SUBI R1, -3            ; espera: erro [101] ajuda "#-3"
        HLT
        .ENDCODE
N:      DB   0                 ; espera: erro [112] col 14 ajuda "#0"
M:      DB   10H               ; espera: erro [112] ajuda "#10H"
