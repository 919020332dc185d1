        .ORG X
