# Writes LetterRecognition (20,000 x 16, 26 classes) of Debian's r-cran-mlbench
# as CSV: the 16 inputs, then the class index 0..25.
#   Rscript bench/letter_recognition.R OUT.csv
args <- commandArgs(trailingOnly = TRUE)
if (length(args) != 1) stop("usage: Rscript letter_recognition.R OUT.csv")
load("/usr/lib/R/site-library/mlbench/data/LetterRecognition.rda")
d <- LetterRecognition
out <- d[, setdiff(names(d), "lettr")]
out$class <- as.integer(d$lettr) - 1L
write.table(out, args[1], sep = ",", row.names = FALSE, col.names = FALSE)
