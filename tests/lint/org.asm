; The address of .ORG without # (and in hexadecimal as in other languages).
        .CODE
        .ORG 10H               ; espera: erro [101] col 14 ajuda ".ORG #10H"
        .ORG 20                ; espera: erro [101] ajuda ".ORG #20"
        .ORG 0x30              ; espera: erro [101] ajuda ".ORG #30H"
        HLT
        .ENDCODE
