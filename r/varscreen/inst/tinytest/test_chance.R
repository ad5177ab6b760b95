# The selection beyond chance as the headline, the largest gap's cut
# beside it, copies and constant variables left out, and scale.
library(varscreen)

planted <- function(rows, signal, noise, groups, seed) {
  set.seed(seed)
  group <- rep_len(seq_len(groups), rows)
  columns <- c(lapply(seq_len(signal), function(j) 3 * group + stats::rnorm(rows, sd = 0.8)),
               lapply(seq_len(noise), function(j) stats::rnorm(rows, sd = 2)))
  values <- do.call(cbind, columns)
  colnames(values) <- c(paste0("s", seq_len(signal)), paste0("n", seq_len(noise)))
  values
}

# The classes of the warnings a call gives, caught as a user would.
warned <- function(expr) {
  classes <- character()
  value <- withCallingHandlers(suppressMessages(expr), varscreen_warning = function(w) {
    classes <<- c(classes, class(w)[1L])
    invokeRestart("muffleWarning")
  })
  list(value = value, classes = classes)
}

# Noise: nothing is selected, and the warning says so; the largest gap's
# cut still stands under its own name. Planted structure: the planted
# variables are selected, every one above the gap and below the level.
set.seed(1)
noise <- matrix(stats::rnorm(90 * 6), 90, 6, dimnames = list(NULL, paste0("n", 1:6)))
cases <- list(
  list(what = "noise", values = noise, selected = character(), warning = TRUE),
  list(what = "planted", values = planted(120, signal = 3, noise = 4, groups = 3, seed = 2),
       selected = c("s1", "s2", "s3"), warning = FALSE)
)
for (case in cases) {
  run <- warned(varscreen(case$values, k = 3, stability = FALSE))
  fit <- run$value
  expect_identical(sort(selected(fit)), case$selected, info = case$what)
  expect_identical("varscreen_nothing_beyond_chance" %in% run$classes, case$warning, info = case$what)
  expect_true(all(selected(fit) %in% gap_cut(fit)), info = case$what)
  expect_identical(gap_cut(fit), fit$ranking$variable[fit$ranking$above_gap], info = case$what)
  expect_identical(selected(fit), fit$ranking$variable[fit$ranking$selected], info = case$what)
  expect_true(all(fit$ranking$p.adjusted[fit$ranking$selected] < fit$level), info = case$what)
  expect_true(all(fit$ranking$p.adjusted >= fit$ranking$p.value), info = case$what)
  said <- c(utils::capture.output(print(fit)), utils::capture.output(print(summary(fit))))
  expect_identical(any(grepl("no variable agrees with the others beyond chance", said, fixed = TRUE)), case$warning,
                   info = case$what)
  glanced <- generics::glance(fit)
  expect_identical(c(glanced$selected, glanced$level), c(length(case$selected), 0.05), info = case$what)
}

# Off: no p-values, nothing selected, and the page says it was not computed.
off <- warned(varscreen(noise, k = 3, chance_level = FALSE, stability = FALSE))$value
expect_true(all(is.na(off$ranking$p.adjusted)))
expect_identical(selected(off), character())
expect_true(any(grepl("not computed", utils::capture.output(print(off)), fixed = TRUE)))

# A length stored three times (cm, inches to 2 decimals, mm): the copies
# are left out with a warning, and the first is screened; asked, all three
# are screened.
lengths <- planted(100, signal = 3, noise = 2, groups = 3, seed = 3)
stored <- cbind(lengths, s1_inches = round(lengths[, "s1"] / 2.54, 2), s1_mm = lengths[, "s1"] * 10)
run <- warned(varscreen(stored, k = 3, stability = FALSE))
expect_true("varscreen_copies_grouped" %in% run$classes)
expect_identical(run$value$copies, data.frame(variable = c("s1_inches", "s1_mm"), copy_of = c("s1", "s1")))
expect_false(any(c("s1_inches", "s1_mm") %in% c(run$value$ranking$variable, selected(run$value))))
expect_true(all(c("s1_inches", "s1_mm") %in% run$value$variables_dropped))
everything <- warned(varscreen(stored, k = 3, group_copies = FALSE, stability = FALSE))
expect_identical(nrow(everything$value$copies), 0L)
expect_identical(nrow(everything$value$ranking), 7L)

# Two constant variables: left out by default (a message, not a warning);
# kept when asked, their totals are NaN, said why beside them, and never
# selected.
flat <- cbind(planted(80, signal = 3, noise = 1, groups = 2, seed = 4), one = 1, two = -2)
expect_message(dropped <- varscreen(flat, k = 2, stability = FALSE), "left out the constant variables 'one', 'two'")
expect_false(any(c("one", "two") %in% dropped$ranking$variable))
kept <- warned(varscreen(flat, k = 2, drop_constant = FALSE, stability = FALSE))
expect_true("varscreen_constant_variables" %in% kept$classes)
constant_rows <- kept$value$ranking[kept$value$ranking$variable %in% c("one", "two"), ]
expect_true(all(is.nan(constant_rows$topri)))
expect_false(any(constant_rows$selected))
expect_true(all(grepl("0/0", constant_rows$why, fixed = TRUE)))
expect_true(all(is.na(kept$value$ranking$why[!kept$value$ranking$variable %in% c("one", "two")])))

# Stability: measured when asked, its fractions and rank intervals in the
# ranking; a sweep measures it only when given a count.
stable <- varscreen(planted(60, signal = 3, noise = 2, groups = 3, seed = 5), k = 3, stability = 20)
expect_identical(stable$stability$resamples, 20L)
expect_true(all(stable$ranking$selection_frequency >= 0 & stable$ranking$selection_frequency <= 1))
expect_true(all(stable$ranking$rank_low <= stable$ranking$median_rank &
                stable$ranking$median_rank <= stable$ranking$rank_high))
expect_null(varscreen(planted(60, signal = 3, noise = 2, groups = 3, seed = 5), k = 2:3)[[3]]$stability)
refused <- list(quote(varscreen(noise, stability = -1)), quote(varscreen(noise, stability = "yes")),
                quote(varscreen(noise, level = 0)), quote(varscreen(noise, level = 1)),
                quote(varscreen(noise, seed = -1)), quote(varscreen(noise, copy_tolerance = 1)),
                quote(varscreen(noise, scale = NA)), quote(varscreen(noise, group_copies = "no")))
for (call in refused) expect_error(eval(call), class = "varscreen_argument", info = deparse(call))

# scale: the variables are clustered standardised over the rows screened,
# so a column's units do not matter; the centers are on the standardised
# values, and predict() puts new rows on them.
units <- planted(90, signal = 2, noise = 2, groups = 3, seed = 6)
in_mm <- units
in_mm[, "s1"] <- units[, "s1"] * 1000
scaled <- suppressWarnings(varscreen(units, k = 3, scale = TRUE, stability = FALSE))
scaled_mm <- suppressWarnings(varscreen(in_mm, k = 3, scale = TRUE, stability = FALSE))
expect_identical(fitted(scaled), fitted(scaled_mm))
expect_equal(scaled$centers, scaled_mm$centers)
expect_identical(unname(predict(scaled, units)), unname(fitted(scaled)))
expect_identical(unname(predict(scaled_mm, in_mm[1:10, ])), unname(fitted(scaled)[1:10, ]))
expect_true(all(abs(scaled$centers) < 3, na.rm = TRUE))
