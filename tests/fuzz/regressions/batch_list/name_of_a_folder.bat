2
dir
a
