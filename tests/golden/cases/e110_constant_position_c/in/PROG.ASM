        .CODE #5
