A:      NOP
B:      NOP
        .ORG #0
:       DB #5
