# print, summary and plot as a user reads and sees them.
library(varscreen)

fit <- varscreen(iris[1:4], k = 3, stability = FALSE)
shown <- utils::capture.output(print(fit))
expect_true(grepl("^varscreen: 150 rows, 4 variables, k = 3 clusters; all 150 rows clustered", shown[1L]))
ranking_lines <- grep("^ +[0-9]+  ", shown, value = TRUE)
expect_identical(length(ranking_lines), 4L)
expect_true(all(vapply(seq_len(4), function(r) grepl(fit$ranking$variable[r], ranking_lines[r], fixed = TRUE), logical(1L))))
expect_identical(sum(grepl("\\*$", ranking_lines)), length(selected(fit)))
cut <- grep("the largest gap in TOPRI", shown)
expect_identical(length(cut), 1L)
expect_identical(cut - grep(paste0("^ +[0-9]+  ", fit$ranking$variable[length(gap_cut(fit))], " "), shown), 1L)
expect_true(any(grepl(sprintf("%10.6f", fit$ranking$topri[1L]), shown, fixed = TRUE)))

s <- summary(fit)
expect_inherits(s, "summary.varscreen")
expect_identical(s$selected, selected(fit))
expect_identical(s$rows_clustered, 150L)
said <- utils::capture.output(print(s))
expect_true(any(grepl(sprintf("Selected beyond chance (adjusted p below 0.05, above the largest gap): %d", length(selected(fit))), said, fixed = TRUE)))
expect_true(any(grepl("NaN agreements (0/0): none", said, fixed = TRUE)))
expect_true(any(grepl("Warnings: none", said, fixed = TRUE)))

big <- data.frame(a = sin(1:800), b = cos(1:800), c = (1:800) %% 5)
said <- utils::capture.output(print(summary(suppressWarnings(varscreen(big, k = 2, working_objects = "method", stability = FALSE)))))
expect_true(any(grepl("fixed draw of 100 of the 800 rows", said, fixed = TRUE)))

# A cut that keeps nothing: a single variable has no gap.
shown <- utils::capture.output(print(suppressWarnings(varscreen(iris[1], k = 2, stability = FALSE))))
expect_true(any(grepl("no gap qualifies", shown, fixed = TRUE)))

# The plots, drawn to a PNG device, with a NaN total among them; the
# cluster strips leave R's random numbers as they were.
odd <- data.frame(level = rep(2, 12), also = rep(3, 12), x = c(1:6, 11:16), y = c(1:6, 21:26))
degenerate <- suppressWarnings(varscreen(odd, k = 2, drop_constant = FALSE, stability = FALSE))
png_file <- tempfile(fileext = ".png")
# Also one variable, and every total NaN.
all_nan <- suppressWarnings(varscreen(data.frame(a = rep(1, 5), b = rep(2, 5)), k = 2, drop_constant = FALSE, stability = FALSE))
expect_true(all(is.nan(all_nan$topri)))
for (case in list(fit, degenerate, suppressWarnings(varscreen(big, k = 2, working_objects = "method", stability = FALSE)),
                  suppressWarnings(varscreen(iris[1], k = 2, stability = FALSE)), all_nan)) {
  for (which in c("ranking", "agreement", "clusters")) {
    grDevices::png(png_file, width = 640, height = 480)
    set.seed(1)
    before <- .Random.seed
    drawn <- tryCatch({ plot(case, which); TRUE }, error = function(e) conditionMessage(e))
    expect_identical(.Random.seed, before, info = which)
    grDevices::dev.off()
    expect_true(isTRUE(drawn), info = paste(which, drawn))
    expect_true(file.info(png_file)$size > 1000, info = which)
  }
}
unlink(png_file)
expect_error(plot(fit, "pairs"), class = "varscreen_argument")
