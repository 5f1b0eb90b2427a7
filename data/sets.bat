2
iris-train
iris-train.csv
