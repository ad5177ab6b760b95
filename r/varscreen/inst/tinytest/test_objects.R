# The fit and the sweep as R objects: the conventions of kmeans, hclust and
# broom, each checked against an independent computation.
library(varscreen)

flowers <- iris[1:4]
fit <- varscreen(flowers, k = 3, stability = FALSE)

# The ranking table, and the totals by variable.
expect_identical(as.data.frame(fit), fit$ranking)
expect_identical(coef(fit), fit$topri)
expect_identical(names(coef(fit)), names(flowers))

# The final centroids are the means of each variable's clusters, and each
# working object is nearest its own: predict() gives the labels back.
for (v in names(flowers)) {
  expect_equal(unname(fit$centers[, v]), as.vector(tapply(flowers[[v]], fitted(fit)[, v], mean)), info = v)
}
expect_identical(predict(fit, flowers), fitted(fit))
expect_identical(predict(fit), fitted(fit))
# New rows, by name and in any column order, a tie to the lower cluster,
# a missing value left unassigned.
centers <- fit$centers[, "Petal.Length"]
midway <- (sort(centers)[1L] + sort(centers)[2L]) / 2
new <- data.frame(Petal.Width = c(0.2, 2.4, 1.3, 1), Petal.Length = c(1.4, 6.5, midway, NA),
                  Sepal.Width = 3, Sepal.Length = 5)
assigned <- predict(fit, new)
expect_identical(colnames(assigned), names(flowers))
nearest <- function(value, centers) unname(which.min(abs(value - centers)))
expect_identical(unname(assigned[1:2, "Petal.Length"]), c(nearest(1.4, centers), nearest(6.5, centers)))
expect_identical(assigned[3, "Petal.Length"], min(order(centers)[1:2]))
expect_true(is.na(assigned[4, "Petal.Length"]))
expect_error(predict(fit, new[1:2]), class = "varscreen_argument")
# A vector for a one-variable fit only.
petal <- iris$Petal.Length
one <- suppressWarnings(varscreen(petal, k = 3, stability = FALSE))
expect_identical(colnames(fitted(one)), "petal")
expect_identical(unname(predict(one, c(1, 7))[, 1L]), c(nearest(1, one$centers[, 1L]), nearest(7, one$centers[, 1L])))
expect_error(predict(fit, c(1, 2)), class = "varscreen_argument")

# print: every rank up to 45 variables, else the top and bottom n with the
# cut, and the components; digits are significant digits.
wide <- local({
  set.seed(3)
  group <- rep(1:3, length.out = 90)
  signal <- sapply(1:4, function(j) 4 * group + stats::rnorm(90))
  noise <- matrix(stats::rnorm(90 * 96), 90, 96)
  values <- cbind(signal, noise)
  colnames(values) <- sprintf("v%03d", 1:100)
  values
})
wide_fit <- suppressWarnings(varscreen(wide, k = 3, stability = FALSE))
lines_of <- function(...) utils::capture.output(print(...))
kept <- length(gap_cut(wide_fit))
expect_true(kept >= 2L && kept < 50L)
for (n in c(20L, 5L, 60L)) {
  shown <- lines_of(wide_fit, n = n)
  ranks <- as.integer(sub("^ *([0-9]+) .*", "\\1", grep("^ +[0-9]+  v[0-9]+", shown, value = TRUE)))
  expected <- if (n >= 48L) 1:100 else sort(unique(c(seq_len(n), (kept - 1L):(kept + 2L), (101L - n):100L)))
  expect_identical(ranks, expected, info = n)
  more <- as.integer(sub(".*and ([0-9]+) more", "\\1", grep("... and [0-9]+ more", shown, value = TRUE)))
  expect_identical(sum(more), 100L - length(expected), info = n)
  expect_identical(length(grep("the largest gap in TOPRI", shown)), 1L, info = n)
}
shown <- lines_of(fit, digits = 3)
expect_true(any(grepl(format(fit$ranking$topri[1L], digits = 3), shown, fixed = TRUE)))
expect_false(any(grepl(sprintf("%.6f", fit$ranking$topri[1L]), shown, fixed = TRUE)))
expect_true(any(grepl("Available components", shown, fixed = TRUE)))
expect_true(any(grepl("\"centers\"", shown, fixed = TRUE)))
expect_true(grepl("1 variable,", lines_of(suppressWarnings(varscreen(iris[1], k = 2, stability = FALSE)))[1L], fixed = TRUE))

# broom's generics, when installed.
if (requireNamespace("generics", quietly = TRUE)) {
  expect_identical(generics::tidy(fit), fit$ranking)
  glanced <- generics::glance(fit)
  expect_identical(nrow(glanced), 1L)
  expect_identical(c(glanced$k, glanced$selected, glanced$rows_clustered), c(3L, length(selected(fit)), 150L))
  expect_identical(glanced$largest_gap, fit$largest_gap)
  augmented <- generics::augment(fit)
  expect_identical(dim(augmented), c(150L, 8L))
  expect_identical(as.integer(augmented$.cluster_Petal.Width), unname(fitted(fit)[, "Petal.Width"]))
  expect_identical(as.integer(generics::augment(fit, newdata = new)$.cluster_Sepal.Length),
                   unname(predict(fit, new)[, "Sepal.Length"]))
}
# broom itself finds the methods through the same generics.
if (requireNamespace("broom", quietly = TRUE)) expect_identical(broom::tidy(fit), fit$ranking)

# The formula: the named columns, or every numeric one with ~ .
by_formula <- varscreen(~ Petal.Length + Sepal.Width + Petal.Width, data = iris, k = 3, stability = FALSE)
expect_identical(by_formula$topri, varscreen(iris[c("Petal.Length", "Sepal.Width", "Petal.Width")], k = 3, stability = FALSE)$topri)
expect_identical(by_formula$call[[1L]], as.name("varscreen"))
expect_message(everything <- varscreen(~ ., data = iris, k = 3, stability = FALSE), "left out 'Species'")
expect_identical(everything$topri, fit$topri)
transformed <- data.frame(log(iris$Petal.Length), iris$Sepal.Width, iris$Petal.Width)
names(transformed) <- c("log(Petal.Length)", "Sepal.Width", "Petal.Width")
expect_identical(varscreen(~ log(Petal.Length) + Sepal.Width + Petal.Width, data = iris, k = 2, stability = FALSE)$topri,
                 varscreen(transformed, k = 2, stability = FALSE)$topri)

# na.action as modelling functions take it; na.rm = TRUE is the same.
holes <- flowers
holes[4, 2] <- NA
holes[9, 3] <- Inf
for (action in list(na.omit, "na.omit", na.exclude)) {
  omitted <- suppressMessages(varscreen(holes, k = 3, na.action = action, stability = FALSE))
  expect_identical(omitted$rows_dropped, c(4L, 9L))
  expect_identical(omitted$topri, varscreen(flowers[-c(4, 9), ], k = 3, stability = FALSE)$topri)
}
expect_identical(suppressMessages(varscreen(holes, k = 3, na.rm = TRUE, stability = FALSE))$topri, omitted$topri)
expect_error(varscreen(holes, k = 3, na.action = na.fail, stability = FALSE), class = "non_finite_value")

# The sweep: its summary, table and plot, each fit by [[k]], without the
# matrices unless keep = TRUE.
sweep <- varscreen(flowers, k = 2:5)
expect_identical(sweep[[4]]$topri, varscreen(flowers, k = 4, stability = FALSE)$topri)
expect_null(sweep[[4]]$agreement)
expect_null(sweep[[4]]$data)
expect_error(sweep[[9]], class = "varscreen_argument")
kept_sweep <- varscreen(flowers, k = 2:5, keep = TRUE)
expect_identical(kept_sweep[[3]]$agreement, fit$agreement)
expect_identical(kept_sweep[[3]]$data, fit$data)
expect_true(utils::object.size(sweep) < utils::object.size(kept_sweep))
table <- as.data.frame(sweep)
expect_identical(nrow(table), 16L)
expect_identical(table$topri[table$k == 3L], fit$ranking$topri)
s <- summary(sweep)
expect_inherits(s, "summary.varscreen_sweep")
expect_identical(s$table$selected, vapply(2:5, function(k) length(selected(sweep[[k]])), integer(1L)))
expect_identical(s$table$largest_gap, unname(sweep$largest_gap))
expect_true(any(grepl("k = 3: ", utils::capture.output(print(s)), fixed = TRUE)))

# Plots: base graphics' arguments pass through, which takes numbers and
# names, and 1000 variables draw.
thousand <- matrix(stats::rnorm(60 * 1000), 60, 1000, dimnames = list(NULL, sprintf("w%04d", 1:1000)))
thousand_fit <- suppressWarnings(varscreen(thousand, k = 2, stability = FALSE))
png_file <- tempfile(fileext = ".png")
calls <- list(
  quote(plot(fit, col = "red")), quote(plot(fit, main = "mine", xlab = "x")),
  quote(plot(fit, "agreement", col = grDevices::heat.colors(10))), quote(plot(fit, "clusters", col = 1:3, main = "m")),
  quote(plot(fit, which = 2)), quote(plot(fit, which = 1:3)), quote(plot(fit, which = c("clusters", "ranking"))),
  quote(plot(thousand_fit, 1:3)), quote(plot(sweep)), quote(plot(sweep, col = "red", main = "k"))
)
for (call in calls) {
  grDevices::png(png_file, width = 640, height = 480)
  drawn <- tryCatch({ eval(call); TRUE }, error = function(e) conditionMessage(e))
  grDevices::dev.off()
  expect_true(isTRUE(drawn), info = paste(deparse(call), drawn))
}
unlink(png_file)
expect_error(plot(fit, which = 4), class = "varscreen_argument")
expect_error(plot(sweep[[3]], "agreement"), class = "varscreen_argument")
