        DB #5
