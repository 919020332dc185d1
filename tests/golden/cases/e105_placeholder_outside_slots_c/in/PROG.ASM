        WIDE #5
