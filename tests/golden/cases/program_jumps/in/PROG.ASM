START:  NOP
LOOP:   JND  LOOP       ; to itself: -1
        JCD  NEXT       ; to the next word: 0
NEXT:   JVD  START      ; back: -4
        JSRD ROUT       ; forward: 1
        HLT
ROUT:   RET
        .ORG #7FFH
        JMPD #START     ; -2048, address form
        JZD  FAR        ; 2047
        .ORG #1000H
FAR:    RET
