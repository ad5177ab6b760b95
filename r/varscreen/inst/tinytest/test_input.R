# The data table: a matrix or a data.frame, the same screening either way.
library(varscreen)

flowers <- iris[1:4]
by_frame <- varscreen(flowers, k = 3, stability = FALSE)
by_matrix <- varscreen(as.matrix(flowers), k = 3, stability = FALSE)
for (part in c("topri", "agreement", "labels", "ranking", "selected", "largest_gap", "working_rows")) {
  expect_identical(by_frame[[part]], by_matrix[[part]], info = part)
}
expect_identical(colnames(by_frame$agreement), names(flowers))
expect_identical(rownames(by_frame$agreement), names(flowers))
expect_identical(dim(fitted(by_frame)), c(150L, 4L))
expect_identical(colnames(fitted(by_frame)), names(flowers))
expect_true(all(fitted(by_frame) %in% 1:3))
expect_identical(selected(by_frame), by_frame$ranking$variable[by_frame$ranking$selected])
expect_true(is.data.frame(by_frame$ranking))
expect_identical(names(by_frame$ranking), c("rank", "variable", "column", "topri", "z", "p.value", "p.adjusted", "selected", "above_gap",
                                             "chance_mean", "chance_sd", "why"))
expect_identical(by_frame$ranking$topri, unname(by_frame$topri[by_frame$ranking$variable]))
expect_true(all(is.na(diag(by_frame$agreement))))
expect_identical(by_frame$agreement, t(by_frame$agreement))
expect_identical(nobs(by_frame), 150L)

# Row names are kept, and the fitted rows are the input's.
named <- flowers
row.names(named) <- sprintf("flower%03d", 150:1)
fit <- varscreen(named, k = 3, stability = FALSE)
expect_identical(rownames(fitted(fit)), row.names(named))
expect_identical(fit$topri, by_frame$topri)
subsampled <- data.frame(a = sin(1:700), b = cos(1:700), c = (1:700) %% 7, row.names = paste0("r", 1:700))
fit <- suppressWarnings(varscreen(subsampled, k = 2, working_objects = "method", stability = FALSE))
expect_true(fit$subsampled)
expect_identical(length(fit$working_rows), 100L)
expect_identical(rownames(fitted(fit)), paste0("r", fit$working_rows))

# Integer columns and integer matrices are screened as their doubles.
counts <- data.frame(a = c(1L, 2L, 2L, 9L, 8L, 9L, 1L, 3L), b = c(5, 5, 6, 1, 1, 2, 6, 5),
                     c = c(3L, 1L, 4L, 1L, 5L, 9L, 2L, 6L))
as_doubles <- data.frame(lapply(counts, as.double))
# (Tied totals here: the small-gap warning is not what this checks.)
expect_identical(suppressWarnings(varscreen(counts, k = 2, stability = FALSE))$topri, suppressWarnings(varscreen(as_doubles, k = 2, stability = FALSE))$topri)
integer_matrix <- as.matrix(counts[c(1, 3)])
expect_true(is.integer(integer_matrix))
expect_identical(suppressWarnings(varscreen(integer_matrix, k = 2, stability = FALSE))$topri,
                 suppressWarnings(varscreen(as.matrix(as_doubles[c(1, 3)]), k = 2, stability = FALSE))$topri)

# A matrix without names gets R's V1, V2, ... and the row numbers.
plain <- unname(as.matrix(flowers))
fit <- varscreen(plain, k = 3, stability = FALSE)
expect_identical(colnames(fit$agreement), paste0("V", 1:4))
expect_identical(rownames(fitted(fit)), as.character(1:150))

# A double matrix is read where it lies: no copy.
if (capabilities("profmem")) {
  values <- as.matrix(flowers)
  tracemem(values)
  copies <- utils::capture.output(varscreen(values, k = 3, stability = FALSE))
  untracemem(values)
  expect_false(any(grepl("tracemem", copies)), info = "the matrix was not copied")
}

# A non-numeric column is refused by name, or left out when asked.
refused <- tryCatch(varscreen(iris, k = 3, stability = FALSE), error = function(e) e)
expect_inherits(refused, "varscreen_error")
expect_identical(conditionCall(refused)[[1L]], as.name("varscreen"))
expect_true(grepl("column 5 ('Species')", conditionMessage(refused), fixed = TRUE))
expect_true(grepl("drop_non_numeric = TRUE", conditionMessage(refused), fixed = TRUE))
expect_message(fit <- varscreen(iris, k = 3, drop_non_numeric = TRUE, stability = FALSE), "left out the non-numeric column 'Species'")
expect_identical(fit$topri, by_frame$topri)
expect_identical(fit$variables_dropped, "Species")
expect_error(varscreen(data.frame(a = 1:5, flag = c(TRUE, FALSE, TRUE, TRUE, FALSE)), k = 2, stability = FALSE), "'flag'")
expect_error(varscreen(matrix(letters[1:6], 3), k = 2, stability = FALSE), "character matrix")
expect_error(varscreen(list(1, 2), k = 2, stability = FALSE), "numeric matrix, a data.frame or a numeric vector")

# NA, NaN and infinities: refused at the first row and, in it, the first
# column, unless na.rm = TRUE leaves the rows out.
holes <- flowers
holes[7, 3] <- NA
holes[5, 4] <- NaN
holes[5, 2] <- -Inf
refused <- tryCatch(varscreen(holes, k = 3, stability = FALSE), error = function(e) e)
expect_inherits(refused, "non_finite_value")
expect_inherits(refused, "varscreen_refusal")
expect_identical(conditionMessage(refused),
                 "row 5 ('5'), column 2 ('Sepal.Width') holds -Inf; every value must be finite, or na.action = na.omit leaves such rows out")
expect_identical(c(refused$row, refused$column), c(5, 2))
for (case in list(list(value = NA, text = "NA"), list(value = NaN, text = "NaN"), list(value = Inf, text = "Inf"))) {
  one <- flowers
  one[9, 1] <- case$value
  expect_error(varscreen(one, k = 3, stability = FALSE), paste0("row 9 ('9'), column 1 ('Sepal.Length') holds ", case$text, ";"),
               fixed = TRUE, info = case$text)
  integer_column <- data.frame(a = c(1L, 2L, NA, 4L, 5L), b = c(1, 2, 3, 5, 4))
  expect_error(varscreen(integer_column, k = 2, stability = FALSE), "row 3 ('3'), column 1 ('a') holds NA", fixed = TRUE)
}
expect_message(fit <- varscreen(holes, k = 3, na.rm = TRUE, stability = FALSE), "left out 2 of the 150 rows")
expect_identical(fit$rows_dropped, c(5L, 7L))
without <- varscreen(flowers[-c(5, 7), ], k = 3, stability = FALSE)
expect_identical(fit$topri, without$topri)
expect_identical(unname(fitted(fit)), unname(fitted(without)))
expect_identical(rownames(fitted(fit)), rownames(flowers)[-c(5, 7)])
expect_identical(fit$working_rows, setdiff(1:150, c(5L, 7L)))

# The data a fit keeps are its working rows of the variables screened:
# none of the columns left out, whatever left them out.
mixed <- data.frame(level = rep(2, 12), x = c(1:6, 11:16), kind = letters[1:12], y = c(1:6, 21:26), z = sin(1:12))
fit <- suppressMessages(varscreen(mixed, k = 2, drop_non_numeric = TRUE, drop_constant = TRUE, stability = FALSE))
expect_identical(fit$data, as.matrix(mixed[fit$working_rows, c("x", "y", "z")]))
expect_identical(colnames(fit$data), colnames(fitted(fit)))
