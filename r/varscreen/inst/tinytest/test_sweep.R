# k = 2:8: one fit per k, and the table of the variables each k selects
# beyond chance with its strength (the largest z).
library(varscreen)

flowers <- iris[1:4]
sweep <- varscreen(flowers, k = 2:8)
expect_inherits(sweep, "varscreen_sweep")
expect_identical(names(sweep$fits), as.character(2:8))
expect_identical(dim(sweep$kept), c(4L, 7L))
expect_identical(colnames(sweep$kept), paste0("k=", 2:8))
expect_identical(rownames(sweep$kept), names(flowers))
for (k in 2:8) {
  alone <- varscreen(flowers, k = k, stability = FALSE)
  one <- sweep$fits[[as.character(k)]]
  expect_identical(one$k, k)
  expect_identical(one$topri, alone$topri, info = k)
  expect_identical(one$selected, alone$selected, info = k)
  expect_identical(sweep$kept[, paste0("k=", k)], stats::setNames(names(flowers) %in% alone$selected, names(flowers)),
                   info = k)
  expect_identical(sweep$largest_gap[[paste0("k=", k)]], alone$largest_gap)
  expect_identical(sweep$strength[[paste0("k=", k)]], max(alone$ranking$z), info = k)
}
expect_identical(selected(sweep), lapply(sweep$fits, selected))
shown <- utils::capture.output(print(sweep))
expect_true(any(grepl("k=2 +k=3", shown)))
expect_true(any(grepl("^largest gap", shown)))
expect_true(any(grepl("^largest z", shown)))
# Messages about the data come once, not once per k.
expect_identical(length(tryCatch({
  said <- character()
  withCallingHandlers(varscreen(iris, k = 2:4, drop_non_numeric = TRUE),
                      message = function(m) { said <<- c(said, conditionMessage(m)); invokeRestart("muffleMessage") })
  said
})), 1L)
# Warnings of a sweep say which k they belong to.
odd <- data.frame(level = rep(2, 12), x = c(1:6, 11:16), y = c(1:6, 21:26))
said <- character()
withCallingHandlers(varscreen(odd, k = 2:3, drop_constant = FALSE),
                    warning = function(w) { said <<- c(said, conditionMessage(w)); invokeRestart("muffleWarning") })
expect_true(any(startsWith(said, "k = 2: this variable is constant")))
expect_true(any(startsWith(said, "k = 3: this variable is constant")))
