# Base graphics only: the package needs nothing beyond Rcpp.

plot.varscreen <- function(x, which = c("ranking", "agreement", "clusters"), ...) {
  which <- match.arg(which)
  switch(which,
         ranking = plot_ranking(x, ...),
         agreement = plot_agreement(x, ...),
         clusters = plot_clusters(x, ...))
  invisible(x)
}

kept_colour <- "#2c7fb8"
rest_colour <- "grey75"

# TOPRI in rank order, the kept variables coloured, the cut dashed.
plot_ranking <- function(x, main = "TOPRI by rank", ...) {
  ranking <- x$ranking
  heights <- ifelse(is.nan(ranking$topri), 0, ranking$topri)
  old <- graphics::par(mar = c(max(5, 0.6 * max(nchar(ranking$variable), 1L)) + 1, 4, 4, 1))
  on.exit(graphics::par(old))
  centres <- graphics::barplot(heights, names.arg = ranking$variable, las = 2,
                               col = ifelse(ranking$kept, kept_colour, rest_colour), border = NA,
                               ylab = "TOPRI (summed adjusted Rand index)", main = main, ...)
  graphics::abline(h = 0, col = "grey40")
  kept <- sum(ranking$kept)
  if (kept > 0L && kept < nrow(ranking)) {
    graphics::abline(v = mean(centres[c(kept, kept + 1L)]), lty = 2)
  }
  if (any(is.nan(ranking$topri))) {
    graphics::text(centres[is.nan(ranking$topri)], 0, "NaN", pos = 3, cex = 0.8)
  }
}

# The agreement of every pair in rank order; the diagonal blank, NaN grey.
plot_agreement <- function(x, main = "Adjusted Rand index of each pair", ...) {
  order <- x$ranking$variable
  values <- x$agreement[order, order, drop = FALSE]
  p <- length(order)
  old <- graphics::par(mar = c(max(5, 0.6 * max(nchar(order), 1L)) + 1, max(5, 0.6 * max(nchar(order), 1L)) + 1, 4, 6))
  on.exit(graphics::par(old))
  palette <- grDevices::hcl.colors(21L, "Blue-Red 3")
  shown <- t(values[rev(seq_len(p)), , drop = FALSE])
  graphics::image(seq_len(p), seq_len(p), shown, zlim = c(-1, 1), col = palette, axes = FALSE,
                  xlab = "", ylab = "", main = main, ...)
  nan <- which(is.nan(shown), arr.ind = TRUE)
  if (nrow(nan) > 0L) {
    graphics::rect(nan[, 1L] - 0.5, nan[, 2L] - 0.5, nan[, 1L] + 0.5, nan[, 2L] + 0.5, col = "grey60",
                   density = 20, border = NA)
  }
  graphics::axis(1, at = seq_len(p), labels = order, las = 2, tick = FALSE)
  graphics::axis(2, at = seq_len(p), labels = rev(order), las = 1, tick = FALSE)
  kept <- sum(x$ranking$kept)
  if (kept > 0L && kept < p) {
    graphics::abline(v = kept + 0.5, h = p - kept + 0.5, lty = 2)
  }
  # The colour key.
  usr <- graphics::par("usr")
  steps <- seq(-1, 1, length.out = length(palette) + 1L)
  left <- usr[2L] + 0.03 * (usr[2L] - usr[1L])
  width <- 0.04 * (usr[2L] - usr[1L])
  bottoms <- usr[3L] + (steps[-length(steps)] + 1) / 2 * (usr[4L] - usr[3L])
  tops <- usr[3L] + (steps[-1L] + 1) / 2 * (usr[4L] - usr[3L])
  graphics::rect(left, bottoms, left + width, tops, col = palette, border = NA, xpd = TRUE)
  graphics::text(left + width, usr[3L] + c(0, 0.5, 1) * (usr[4L] - usr[3L]), c("-1", "0", "1"), pos = 4,
                 xpd = TRUE, cex = 0.8)
}

# Each variable's working objects along its own range, coloured by the
# cluster the variable alone puts them in; variables in rank order.
plot_clusters <- function(x, main = "Each variable's clusters", ...) {
  order <- x$ranking$variable
  p <- length(order)
  old <- graphics::par(mar = c(4, max(5, 0.6 * max(nchar(order), 1L)) + 1, 4, 1))
  on.exit(graphics::par(old))
  graphics::plot(NA, xlim = c(0, 1), ylim = c(0.5, p + 0.5), axes = FALSE, xlab = "position within the variable's range",
                 ylab = "", main = main, ...)
  colours <- grDevices::hcl.colors(max(x$k, 2L), "Dark 3")
  for (rank in seq_len(p)) {
    values <- x$data[, order[rank]]
    span <- diff(range(values))
    position <- if (span > 0) (values - min(values)) / span else rep(0.5, length(values))
    y <- p + 1 - rank
    # A fixed spread (not random: a plot leaves R's random numbers alone).
    spread <- ((seq_along(values) * 0.6180339887) %% 1 - 0.5) * 0.5
    graphics::points(position, y + spread,
                     pch = 16, cex = 0.6, col = colours[x$labels[, order[rank]]])
  }
  graphics::axis(1)
  graphics::axis(2, at = p + 1 - seq_len(p), labels = order, las = 1, tick = FALSE)
  kept <- sum(x$ranking$kept)
  if (kept > 0L && kept < p) graphics::abline(h = p + 0.5 - kept, lty = 2)
}
