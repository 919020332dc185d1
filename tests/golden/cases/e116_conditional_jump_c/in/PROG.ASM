        JZD FAR
        .ORG #801H
FAR:    HLT
