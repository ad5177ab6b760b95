# The package's results against varscreen-explain's on the same data: the
# same working objects, labels, agreements, totals, ranking and cut, every
# double to the last bit. The program is found through VARSCREEN_EXPLAIN
# (the CMake tests set it).
explain <- Sys.getenv("VARSCREEN_EXPLAIN")
if (!nzchar(explain) || !file.exists(explain)) exit_file("VARSCREEN_EXPLAIN names no program")

library(varscreen)
source("exact_double.R")

# The reader of the comparison first: it must tell neighbouring doubles apart.
expect_true(reads_as("0.1", 0.1))
expect_false(reads_as("0.1", 0.1 + 2^-56))
expect_true(reads_as("0.30000000000000004", 0.1 + 0.2))
expect_false(reads_as("0.3", 0.1 + 0.2))
expect_true(reads_as("-2.5e-3", -0.0025))
expect_true(reads_as("1", 1))
# Just below a power of two the doubles are twice as dense.
expect_true(reads_as("0.99999999999999995", 1))
expect_false(reads_as("0.99999999999999994", 1))
expect_true(reads_as("0.99999999999999994", 1 - 2^-53))
expect_true(reads_as("null", NaN))

# Values on a grid of 1/1024: every one is a double, written exactly.
planted <- function(rows, signal, noise, groups, seed) {
  set.seed(seed)
  group <- rep_len(seq_len(groups), rows)
  columns <- c(lapply(seq_len(signal), function(j) 3 * group + stats::rnorm(rows, sd = 0.8)),
               lapply(seq_len(noise), function(j) stats::rnorm(rows, sd = 2)))
  values <- round(do.call(cbind, columns) * 1024) / 1024
  colnames(values) <- paste0("v", seq_len(ncol(values)))
  values
}

explained <- function(values, k) {
  csv <- tempfile(fileext = ".csv")
  on.exit(unlink(csv))
  lines <- c(paste(colnames(values), collapse = ","),
             apply(values, 1L, function(row) paste(sprintf("%.17g", row), collapse = ",")))
  writeLines(lines, csv)
  out <- system2(explain, c("--clusters", k, "--json", csv), stdout = TRUE)
  stopifnot(length(out) == 1L)
  out
}

field <- function(json, name, pattern) {
  regmatches(json, regexec(paste0("\"", name, "\":", pattern), json))[[1L]][2L]
}
numbers_in <- function(text) strsplit(text, ",", fixed = TRUE)[[1L]]
rows_of <- function(text) strsplit(text, "],[", fixed = TRUE)[[1L]]

compare <- function(values, k) {
  fit <- suppressWarnings(varscreen(values, k = k))
  json <- explained(values, k)
  p <- ncol(values)

  expect_identical(fit$working_rows, as.integer(numbers_in(field(json, "working_objects", "\\[([^]]*)\\]"))))
  expect_identical(fit$subsampled, field(json, "subsampled", "(true|false)") == "true")

  labels <- rows_of(field(json, "labels", "\\[\\[(.*?)\\]\\]"))
  explained_labels <- vapply(labels, function(l) as.integer(numbers_in(l)), integer(length(fit$working_rows)))
  expect_identical(unname(fitted(fit)), unname(explained_labels))

  agreement <- lapply(rows_of(field(json, "agreement", "\\[\\[(.*?)\\]\\]")), numbers_in)
  same <- vapply(seq_len(p), function(q) {
    all(vapply(seq_len(p)[-q], function(r) reads_as(agreement[[q]][r], fit$agreement[q, r]), logical(1L)))
  }, logical(1L))
  expect_true(all(same), info = "every agreement has the bits of the program's")

  entries <- regmatches(json, gregexpr("\\{\"rank\":[0-9]+,\"variable\":[0-9]+,\"name\":\"[^\"]*\",\"topri\":[^,]+,\"kept\":(true|false)\\}", json))[[1L]]
  expect_equal(length(entries), p)
  variable <- as.integer(sub(".*\"variable\":([0-9]+),.*", "\\1", entries))
  topri <- sub(".*\"topri\":([^,]+),.*", "\\1", entries)
  kept <- sub(".*\"kept\":(true|false)\\}", "\\1", entries) == "true"
  expect_identical(fit$ranking$column, variable)
  expect_true(all(mapply(reads_as, topri, fit$ranking$topri)), info = "every total has the bits of the program's")
  expect_identical(fit$ranking$kept, kept)
  expect_identical(fit$ranking$column[fit$ranking$kept],
                   as.integer(numbers_in(field(json, "selected", "\\[([^]]*)\\]"))))
  # The totals by variable are those of the ranking, in another order.
  expect_identical(unname(fit$topri[fit$ranking$column]), fit$ranking$topri)
}

compare(planted(150, signal = 4, noise = 4, groups = 3, seed = 1), k = 3)
compare(planted(90, signal = 3, noise = 9, groups = 4, seed = 2), k = 5)
# More than 500 rows: the method's fixed draw of 100.
compare(planted(640, signal = 3, noise = 3, groups = 2, seed = 3), k = 2)
# Values needing 17 digits.
set.seed(4)
compare(matrix(stats::rnorm(60 * 5), 60, 5, dimnames = list(NULL, paste0("v", 1:5))), k = 4)
