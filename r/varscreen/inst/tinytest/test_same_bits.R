# The package's results against varscreen-explain's on the same data: the
# same working objects, labels, agreements, totals, ranking and cut, every
# double to the last bit. The program is found through VARSCREEN_EXPLAIN
# (the CMake tests set it).
explain <- Sys.getenv("VARSCREEN_EXPLAIN")
if (!nzchar(explain) || !file.exists(explain)) exit_file("VARSCREEN_EXPLAIN names no program")

library(varscreen)
source("exact_double.R")

if (!requireNamespace("jsonlite", quietly = TRUE)) exit_file("needs jsonlite to read the program's JSON")

# The decimal reader of the comparison first: exact_double.R's arithmetic
# on decimal digits must tell neighbouring doubles apart ...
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
# ... and with it, the JSON parser must read every decimal to the nearest
# double: the texts above, and doubles of every size written with 17
# significant digits and with the fewest that still name them.
set.seed(11)
doubles <- c(stats::rnorm(40) * 10^stats::runif(40, -8, 8), 0.1 + 0.2, 1 - 2^-53, 2^-30 * 3)
texts <- c("0.1", "0.30000000000000004", "-2.5e-3", "0.99999999999999995", "0.99999999999999994",
           sprintf("%.17g", doubles), vapply(doubles, function(d) {
             for (digits in 1:17) if (as.double(sprintf("%.*g", digits, d)) == d) return(sprintf("%.*g", digits, d))
             sprintf("%.17g", d)
           }, character(1L)))
parsed <- jsonlite::fromJSON(paste0("[", paste(texts, collapse = ","), "]"))
expect_true(all(mapply(reads_as, texts, parsed)), info = "the JSON parser reads each decimal to its nearest double")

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

# The program's JSON of a table written as R writes a CSV: 17 significant
# digits, NA and infinities as R spells them.
explained <- function(values, k, options = character()) {
  csv <- tempfile(fileext = ".csv")
  on.exit(unlink(csv))
  lines <- c(paste(colnames(values), collapse = ","),
             apply(values, 1L, function(row) paste(ifelse(is.na(row), "NA", sprintf("%.17g", row)), collapse = ",")))
  writeLines(lines, csv)
  out <- system2(explain, c("--clusters", k, options, "--json", csv), stdout = TRUE)
  stopifnot(length(out) == 1L)
  jsonlite::fromJSON(out, simplifyVector = TRUE)
}

# Each double of the fit against the program's: identical bits, and NaN
# where the program writes null.
same_doubles <- function(ours, theirs) {
  identical(is.na(ours), is.na(theirs)) && identical(ours[!is.na(ours)], as.double(theirs[!is.na(theirs)]))
}

# The fit's options as the program's flags: the stability is measured
# only where a case asks for it (resamples), on both sides.
compare <- function(values, k, working_objects = "method", omit = FALSE, keep_constant = FALSE, keep_copies = FALSE,
                    scale = FALSE, resamples = 0L, level = 0.05) {
  fit <- suppressMessages(suppressWarnings(
    varscreen(values, k = k, working_objects = working_objects, na.action = if (omit) stats::na.omit else stats::na.fail,
              drop_constant = !keep_constant, group_copies = !keep_copies, scale = scale, stability = resamples,
              level = level)))
  json <- explained(values, k, c(paste0("--working-objects=", working_objects), if (omit) "--drop-incomplete",
                                 if (keep_constant) "--keep-constant", if (keep_copies) "--keep-copies",
                                 if (scale) "--scale", if (resamples > 0L) c("--resamples", resamples) else "--no-stability",
                                 "--level", level))
  p <- nrow(fit$ranking)
  what <- sprintf("%d x %d, k = %d, %s%s%s%s", nrow(values), ncol(values), k, working_objects,
                  if (keep_constant) ", constant kept" else "", if (scale) ", scaled" else "",
                  if (resamples > 0L) ", stability" else "")

  # The program numbers the rows that remain once the incomplete ones are
  # left out; R numbers the rows given.
  incomplete <- which(rowSums(!is.finite(values)) > 0)
  expect_identical(fit$rows_dropped, if (omit) incomplete else integer(), info = what)
  remaining <- setdiff(seq_len(nrow(values)), fit$rows_dropped)
  expect_identical(fit$working_rows, remaining[as.integer(json$working_objects)], info = what)
  expect_identical(fit$subsampled, json$subsampled, info = what)
  expect_identical(fit$k, as.integer(json$clusters), info = what)
  if (!omit) expect_identical(nrow(fit$warnings), length(json$warnings), info = paste(what, "as many warnings"))
  expect_identical(length(remaining), as.integer(json$objects), info = what)
  expect_identical(unname(fitted(fit)), t(matrix(as.integer(json$labels), nrow = p)), info = what)
  expect_true(same_doubles(unname(fit$agreement), json$agreement), info = paste(what, "every agreement's bits"))

  ranking <- json$ranking
  expect_identical(nrow(ranking), p, info = what)
  expect_identical(fit$ranking$rank, as.integer(ranking$rank), info = what)
  expect_identical(fit$ranking$column, as.integer(ranking$variable), info = what)
  expect_identical(fit$ranking$variable, ranking$name, info = what)
  expect_true(same_doubles(fit$ranking$topri, ranking$topri), info = paste(what, "every total's bits"))
  # The largest gap's cut, and the headline selection beyond chance.
  expect_identical(fit$ranking$above_gap, ranking$kept, info = what)
  expect_identical(fit$ranking$column[fit$ranking$above_gap], as.integer(json$gap_cut), info = what)
  expect_identical(fit$ranking$selected, ranking$selected, info = what)
  expect_identical(match(fit$selected, colnames(values)), as.integer(json$selected), info = what)
  expect_true(same_doubles(fit$largest_gap, json$largest_gap), info = paste(what, "the largest gap's bits"))
  for (key in c("z", "p.value", "p.adjusted")) {
    theirs <- ranking[[sub(".", "_", key, fixed = TRUE)]]
    expect_true(same_doubles(fit$ranking[[key]], if (is.null(theirs)) rep(NA_real_, p) else theirs),
                info = paste(what, "every", key, "to the bit"))
  }
  expect_true(same_doubles(fit$level, json$level), info = what)
  expect_identical(fit$permutations, as.double(json$permutations), info = what)
  if (resamples > 0L) {
    expect_identical(fit$stability$resamples, as.integer(json$stability_resamples), info = what)
    expect_true(same_doubles(fit$ranking$selection_frequency, ranking$selection_frequency),
                info = paste(what, "every selection frequency's bits"))
    expect_true(same_doubles(fit$ranking$median_rank, ranking$median_rank), info = what)
    expect_identical(cbind(fit$ranking$rank_low, fit$ranking$rank_high),
                     matrix(as.integer(unlist(ranking$rank_interval)), ncol = 2L, byrow = TRUE), info = what)
  } else {
    expect_null(fit$ranking$selection_frequency, info = what)
    expect_identical(as.integer(json$stability_resamples), 0L, info = what)
  }
  # Left out before the screening: copies and constant variables, by name.
  copies <- if (length(json$copies) == 0L) data.frame(variable = character(), copy_of = character()) else
    data.frame(variable = json$copies$name, copy_of = json$copies$copy_of_name)
  expect_identical(fit$copies$variable, copies$variable, info = what)
  expect_identical(fit$copies$copy_of, copies$copy_of, info = what)
  constant <- if (length(json$constant_variables) == 0L) character() else json$constant_variables$name
  left_out <- if (length(constant) == 0L) character() else constant[json$constant_variables$left_out]
  expect_identical(setdiff(fit$variables_dropped, fit$copies$variable), left_out, info = what)
  # A NaN total is said why, beside it, on both sides.
  why <- if (length(json$nan_totals) == 0L) character() else json$nan_totals$name
  expect_identical(fit$ranking$variable[!is.na(fit$ranking$why)], fit$ranking$variable[fit$ranking$variable %in% why],
                   info = what)
  expect_false(any(fit$ranking$selected & is.nan(fit$ranking$topri)), info = paste(what, "no NaN total selected"))
  # The totals by variable are those of the ranking, in another order.
  expect_identical(unname(fit$topri[fit$ranking$variable]), fit$ranking$topri, info = what)
  # The data kept are the working rows of the screened columns, as given.
  expect_identical(unname(fit$data), unname(values[fit$working_rows, colnames(fit$data), drop = FALSE]), info = what)
}

compare(planted(150, signal = 4, noise = 4, groups = 3, seed = 1), k = 3)
compare(planted(90, signal = 3, noise = 9, groups = 4, seed = 2), k = 5)
# More than 500 rows: the method's fixed draw of 100, or every row.
compare(planted(640, signal = 3, noise = 3, groups = 2, seed = 3), k = 2)
compare(planted(640, signal = 3, noise = 3, groups = 2, seed = 3), k = 2, working_objects = "all")
# Values needing 17 digits.
set.seed(4)
compare(matrix(stats::rnorm(60 * 5), 60, 5, dimnames = list(NULL, paste0("v", 1:5))), k = 4)
# Two constant variables: left out by default; kept, their agreement is
# 0/0 and their totals NaN (null), never selected.
flat <- planted(70, signal = 3, noise = 2, groups = 3, seed = 6)
flat[, 2] <- 1
flat[, 5] <- -2
compare(flat, k = 3)
compare(flat, k = 3, keep_constant = TRUE)
# A variable stored three times (cm, inches to 2 decimals, mm): grouped as
# copies by default, screened three times on request; the stability of
# the selection and the scaled screening, to the bit as well.
measured <- planted(120, signal = 3, noise = 3, groups = 3, seed = 7)
measured <- cbind(measured, inches = round(measured[, "v1"] / 2.54, 2), mm = measured[, "v1"] * 10)
compare(measured, k = 3)
compare(measured, k = 3, keep_copies = TRUE)
compare(measured, k = 3, scale = TRUE)
compare(planted(60, signal = 3, noise = 2, groups = 3, seed = 8), k = 3, resamples = 20L, level = 0.1)
# Noise: nothing beyond chance on either side.
set.seed(9)
compare(matrix(stats::rnorm(80 * 6), 80, 6, dimnames = list(NULL, paste0("n", 1:6))), k = 3)
# Incomplete rows left out: NA, NaN and infinities alike.
holes <- planted(80, signal = 3, noise = 2, groups = 2, seed = 5)
holes[3, 1] <- NA
holes[10, 2] <- Inf
holes[11, 4] <- -Inf
holes[40, 5] <- NaN
compare(holes, k = 2, omit = TRUE)
