3
a
missing
b
