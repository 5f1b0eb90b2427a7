# Writes six data sets of Debian's r-cran-mlbench as CSV files in OUTDIR, one
# per set (Sonar, Vehicle, Vowel, DNA, Satellite, LetterRecognition): a header
# row, the inputs as numbers (a factor as its level's number: DNA's 0/1
# indicators, Vowel's speaker 0..14), then the class's name last, rows in the
# package's order.
#   Rscript bench/mlbench_sets.R OUTDIR
args <- commandArgs(trailingOnly = TRUE)
if (length(args) != 1) stop("usage: Rscript mlbench_sets.R OUTDIR")
sets <- list(Sonar = "Class", Vehicle = "Class", Vowel = "Class", DNA = "Class",
             Satellite = "classes", LetterRecognition = "lettr")
for (name in names(sets)) {
  load(file.path("/usr/lib/R/site-library/mlbench/data", paste0(name, ".rda")))
  d <- get(name)
  label <- sets[[name]]
  inputs <- d[, setdiff(names(d), label), drop = FALSE]
  for (col in names(inputs)) {
    if (is.factor(inputs[[col]])) inputs[[col]] <- as.numeric(as.character(inputs[[col]]))
  }
  inputs$class <- as.character(d[[label]])
  write.csv(inputs, file.path(args[1], paste0(name, ".csv")), row.names = FALSE)
}
