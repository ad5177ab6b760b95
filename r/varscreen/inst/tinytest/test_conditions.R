# Warnings are conditions of class "varscreen_warning" with a class per
# kind, caught as such; every row is clustered unless the method's draw is
# asked for.
library(varscreen)

caught <- function(expr) {
  classes <- list()
  withCallingHandlers(suppressMessages(expr), varscreen_warning = function(w) {
    classes[[length(classes) + 1L]] <<- class(w)
    invokeRestart("muffleWarning")
  })
  classes
}

spread <- data.frame(a = c(1:6, 11:16), b = rep(4, 12), c = c(1:6, 21:26), d = rep(c(1, 9), 6))
big <- data.frame(a = sin(1:600), b = cos(1:600), c = (1:600) %% 5)
cases <- list(
  list(call = quote(varscreen(spread, k = 3, drop_constant = FALSE, stability = FALSE)), class = "varscreen_constant_variables"),
  list(call = quote(varscreen(spread, k = 3, stability = FALSE)), class = "varscreen_fewer_clusters_formed"),
  list(call = quote(varscreen(spread[1:3, c("a", "c")], k = 3, stability = FALSE)), class = "varscreen_clusters_not_below_objects"),
  list(call = quote(varscreen(big, k = 2, working_objects = "method", stability = FALSE)), class = "varscreen_subsample"),
  list(call = quote(varscreen(big, k = 2:3, working_objects = "method")), class = "varscreen_subsample"),
  list(call = quote(varscreen(iris$Sepal.Length, k = 3, stability = FALSE)), class = "varscreen_single_variable")
)
for (case in cases) {
  what <- deparse(case$call)
  classes <- caught(eval(case$call))
  of_kind <- Filter(function(cl) case$class %in% cl, classes)
  expect_true(length(of_kind) >= 1L, info = what)
  expect_identical(of_kind[[1L]][-1L], c("varscreen_warning", "warning", "condition"), info = what)
}
# None where nothing is amiss, and a caught warning keeps the result.
expect_identical(caught(varscreen(iris[1:4], k = 3, stability = FALSE)), list())
# 600 rows without a shared structure: every row clustered, no draw, and
# the one warning is that nothing is selected beyond chance.
expect_identical(caught(varscreen(big, k = 2, stability = FALSE)),
                 list(c("varscreen_nothing_beyond_chance", "varscreen_warning", "warning", "condition")))

# 600 rows: all of them by default, the method's draw of 100 when asked,
# with its warning; print and summary say which.
all_rows <- suppressWarnings(varscreen(big, k = 2, stability = FALSE))
expect_identical(nobs(all_rows), 600L)
expect_false(all_rows$subsampled)
expect_warning(drawn <- varscreen(big, k = 2, working_objects = "method", stability = FALSE), class = "varscreen_subsample")
expect_identical(nobs(drawn), 100L)
expect_true(drawn$subsampled)
expect_true(grepl("all 600 rows clustered", utils::capture.output(print(all_rows))[1L], fixed = TRUE))
expect_true(any(grepl("the method's fixed draw of 100 of the 600 rows clustered",
                      utils::capture.output(print(summary(drawn))), fixed = TRUE)))
