        .ORG #-5
A:      NOP
        .ORG #-65537
B:      HLT
