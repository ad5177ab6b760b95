# Every refusal is an R error with the library's reason, never a crash.
library(varscreen)

flowers <- iris[1:4]
refusal_of <- function(expr) tryCatch(expr, error = function(e) e)

cases <- list(
  list(call = quote(varscreen(flowers, k = 0)), class = "clusters_out_of_range", text = "k = 0 clusters asked; from 1 to 20"),
  list(call = quote(varscreen(flowers, k = 21)), class = "clusters_out_of_range", text = "k = 21 clusters asked"),
  list(call = quote(varscreen(flowers, k = c(3, 40))), class = "clusters_out_of_range", text = "k = 40"),
  list(call = quote(varscreen(flowers, k = 2.5)), class = "varscreen_argument", text = "whole numbers"),
  list(call = quote(varscreen(flowers, k = NA)), class = "varscreen_argument", text = "whole numbers"),
  list(call = quote(varscreen(flowers, k = c(3, 3))), class = "varscreen_argument", text = "twice"),
  list(call = quote(varscreen(flowers, k = "3")), class = "varscreen_argument", text = "whole numbers"),
  list(call = quote(varscreen(flowers, threads = -1)), class = "varscreen_argument", text = "threads"),
  list(call = quote(varscreen(flowers, na.rm = NA)), class = "varscreen_argument", text = "na.rm must be TRUE or FALSE"),
  list(call = quote(varscreen(flowers[1, ], k = 1)), class = "too_few_objects", text = "1 object; at least 2 are needed"),
  list(call = quote(varscreen(flowers[0], k = 2)), class = "empty_input", text = "the data are empty"),
  list(call = quote(varscreen(flowers[0, ], k = 2)), class = "empty_input", text = "the data are empty"),
  list(call = quote(varscreen(data.frame(a = c(1, NA), b = c(2, 3)), k = 1, na.rm = TRUE)),
       class = "too_few_objects", text = "1 of the 2 rows are complete"),
  list(call = quote(varscreen(flowers, working_objects = "some")), class = "varscreen_argument", text = "working_objects must be one of"),
  list(call = quote(varscreen(flowers, keep = "yes")), class = "varscreen_argument", text = "keep must be TRUE or FALSE"),
  list(call = quote(varscreen(flowers, na.action = na.pass)), class = "varscreen_argument", text = "na.action must be na.fail"),
  list(call = quote(varscreen(flowers, na.action = na.omit, na.rm = FALSE)), class = "varscreen_argument", text = "disagree"),
  list(call = quote(varscreen(data.frame(a = 1:4, b = 4:1, a = c(2, 1, 2, 1), check.names = FALSE), k = 2)),
       class = "varscreen_duplicate_names", text = "the column name 'a' appears more than once"),
  list(call = quote(varscreen(cbind(x = 1:4, x = 4:1), k = 2)), class = "varscreen_duplicate_names", text = "'x' appears"),
  list(call = quote(varscreen(data.frame(a = 1:4, gone = NA, b = 4:1), k = 2)), class = "varscreen_all_missing",
       text = "column 2 ('gone') holds only missing values (NA); leave it out"),
  list(call = quote(varscreen(data.frame(a = 1:4, b = 4:1, gone = NA_real_), k = 2, na.action = na.omit)),
       class = "varscreen_all_missing", text = "column 3 ('gone') holds only missing values"),
  list(call = quote(varscreen(cbind(a = 1:4, b = NA), k = 2)), class = "varscreen_all_missing", text = "column 2 ('b')"),
  list(call = quote(varscreen(Sepal.Length ~ Petal.Length, data = iris)), class = "varscreen_argument", text = "has no response"),
  list(call = quote(varscreen(~ Sepal.Length * Petal.Length, data = iris)), class = "varscreen_argument",
       text = "'Sepal.Length:Petal.Length' are not columns"),
  list(call = quote(varscreen(~ Sepal.Length + Petal.Length)), class = "varscreen_argument", text = "data = a data.frame"),
  list(call = quote(varscreen(flowers, k = 3, na_rm = TRUE)), class = "varscreen_argument", text = "unknown argument: 'na_rm'")
)
for (case in cases) {
  what <- deparse(case$call)
  refused <- suppressMessages(refusal_of(eval(case$call)))
  expect_inherits(refused, "error", info = what)
  expect_inherits(refused, case$class, info = what)
  expect_true(grepl(case$text, conditionMessage(refused), fixed = TRUE), info = paste(what, conditionMessage(refused)))
  # The call shown is the user's, not a helper's.
  expect_identical(conditionCall(refused)[[1L]], as.name("varscreen"), info = what)
}

# More working objects than the engine holds: the library's limit, said in
# R's terms.
capacity <- varscreen:::.screen_limits()$max_working_objects
if (capacity < 1e5) {
  rows <- capacity + 1
  wide <- data.frame(a = sin(seq_len(rows)), b = cos(seq_len(rows)))
  refused <- refusal_of(varscreen(wide, k = 2, working_objects = "all"))
  expect_inherits(refused, "too_large")
  expect_true(grepl("working_objects = \"all\"", conditionMessage(refused), fixed = TRUE), info = conditionMessage(refused))
  expect_false(grepl("WorkingObjects", conditionMessage(refused), fixed = TRUE))
  # The method's draw of 100 screens the same rows.
  expect_true(suppressWarnings(varscreen(wide, k = 2, working_objects = "method"))$subsampled)
}

# Degenerate data: a result, with R warnings that name the variables.
odd <- data.frame(level = rep(2, 12), also_level = rep(-1, 12), x = c(1:6, 11:16), y = c(1:6, 21:26))
expect_warning(fit <- varscreen(odd, k = 2, drop_constant = FALSE), "these variables are constant on the working objects: 'level', 'also_level'")
expect_true(is.nan(fit$agreement["level", "also_level"]))
expect_identical(fit$agreement["level", "x"], 0)
expect_true(is.nan(fit$topri[["level"]]))
expect_identical(summary(fit)$nan_pairs, data.frame(first = "level", second = "also_level"))
expect_message(fit <- varscreen(odd, k = 2, drop_constant = TRUE), "left out the constant variables 'level', 'also_level'")
expect_identical(colnames(fit$agreement), c("x", "y"))
expect_identical(fit$variables_dropped, c("level", "also_level"))
expect_warning(varscreen(odd[1:3, 3:4], k = 3), "3 clusters asked of 3 working objects")
twice <- data.frame(a = rep(c(1, 5), 5), b = 1:10, c = c(1:5, 11:15))
expect_warning(varscreen(twice, k = 3), "this variable formed fewer than the 3 clusters asked: 'a' (2)", fixed = TRUE)
# Each warning names the variables (and rows) it is about by their names,
# and R's own arguments; never the library's numbers from 0 or its options.
spread <- data.frame(a = c(1:6, 11:16), b = rep(4, 12), c = c(1:6, 21:26), d = rep(c(1, 9), 6),
                     row.names = paste0("r", 1:12))
gapped <- spread[, c("a", "c")]
gapped[c(3, 8), "a"] <- NA
big <- data.frame(a = sin(1:800), b = cos(1:800), c = (1:800) %% 5)
warning_cases <- list(
  list(data = spread, args = list(k = 3, drop_constant = FALSE), code = "constant_variables",
       text = "this variable is constant on the working objects: 'b'; such a variable"),
  list(data = spread, args = list(k = 3, drop_constant = TRUE), code = "constant_variables_dropped",
       text = "this variable is constant on the working objects and left out: 'b'"),
  list(data = spread, args = list(k = 3), code = "fewer_clusters_formed",
       text = "this variable formed fewer than the 3 clusters asked: 'd' (2)"),
  list(data = gapped, args = list(k = 2, na.rm = TRUE), code = "incomplete_rows_dropped",
       text = "2 of the 12 rows hold NA, NaN or an infinity and were left out: 'r3', 'r8'"),
  list(data = big, args = list(k = 2, working_objects = "method"), code = "subsample_drawn",
       text = "the method's fixed draw of 100 of the 800 rows (more than 500); working_objects = \"all\" clusters every row"),
  list(data = cbind(spread, a_mm = spread$a * 10, c_in = round(spread$c / 2.54, 2)), args = list(k = 3),
       code = "copies_grouped", text = "these variables are left out as copies (|correlation| at least 1 - copy_tolerance on the working objects): 'a_mm' of 'a', 'c_in' of 'c'"),
  list(data = data.frame(a = c(1:6, 11:16), b = c(1:6, 21:26)), args = list(k = 2), code = "identical_partitions",
       text = "'a' & 'b' group the objects identically"),
  list(data = data.frame(a = c(1:6, 11:16) * 1e-5, b = c(1:6, 21:26), c = sin(1:12)), args = list(k = 2),
       code = "small_values", text = "'a': the values span so little"),
  list(data = big, args = list(k = 2), code = "nothing_beyond_chance",
       text = "no variable agrees with the others beyond chance (adjusted p-value below 0.05); nothing is selected")
)
for (case in warning_cases) {
  fit <- suppressMessages(suppressWarnings(do.call(varscreen, c(list(case$data), case$args))))
  said <- fit$warnings$message[fit$warnings$code == case$code]
  expect_equal(length(said), 1L, info = case$code)
  expect_true(grepl(case$text, said, fixed = TRUE), info = paste(case$code, said))
  expect_false(any(grepl("from 0|WorkingObjects|drop_|::", fit$warnings$message)), info = case$code)
}

# Every warning of a fit is kept in it, R's and the library's codes alike.
fit <- suppressWarnings(varscreen(twice, k = 3))
expect_true("fewer_clusters_formed" %in% fit$warnings$code)

# The library can be called again after a refusal.
expect_inherits(varscreen(flowers, k = 3), "varscreen")
