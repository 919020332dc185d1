; Mnemonics the description does not have, and one whose operands are another's.
        .CODE
INICIO: SUBII R1, #1           ; espera: erro [101] col 9 ajuda "SUBI R1, #1"
        ADDD R1, R2            ; espera: erro [101] ajuda "ADD R1, R2"
        JMPP INICIO            ; espera: erro [101] ajuda "JMPD INICIO"
        JMP  INICIO            ; espera: erro [101] col 9 ajuda "JMPD INICIO"
        RETURN                 ; espera: erro [101] col 9 ajuda "RET"
        AAHLT                  ; espera: erro [101] ajuda "talvez HLT"
        .ENDCODE
