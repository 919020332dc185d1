        LONG
