1


   b