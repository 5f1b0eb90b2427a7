2
a
b
