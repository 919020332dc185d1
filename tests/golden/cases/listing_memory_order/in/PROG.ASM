        .ORG #50H
HIGH:   NOP
        .ORG #10H
LOW:    HLT
D1:     DB #1, #2
        .ORG #40H
D2:     DB #3
        .ORG #8H
D0:     DB #4
