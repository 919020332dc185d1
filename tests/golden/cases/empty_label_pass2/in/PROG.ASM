P:      NOP
Q:      NOP
        .ORG #0
:       DB #Q
        .ORG #10H
:       DB #7
