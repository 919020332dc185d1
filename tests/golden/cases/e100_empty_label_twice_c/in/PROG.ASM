        .ORG #10H
:       DB #7
        .ORG #20H
:       DB #8
