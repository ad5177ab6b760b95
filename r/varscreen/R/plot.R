# Base graphics only: the package needs nothing beyond Rcpp. Every
# argument of ... goes to the drawing call and wins over the package's
# own choice (col, main, xlab, ...), as base graphics users expect.

plot_kinds <- c("ranking", "agreement", "clusters")

plot.varscreen <- function(x, which = c("ranking", "agreement", "clusters"), ...) {
  if (identical(which, plot_kinds)) which <- "ranking"
  if (is.numeric(which) && all(which %in% seq_along(plot_kinds))) which <- plot_kinds[which]
  if (!is.character(which) || length(which) == 0L || !all(which %in% plot_kinds)) {
    refuse("which must be among 1:3 or \"ranking\", \"agreement\", \"clusters\"", "varscreen_argument",
           call = sys.call())
  }
  if (any(which != "ranking") && (is.null(x$agreement) || is.null(x$data))) {
    refuse("this fit of a sweep keeps no agreements or data; varscreen(..., keep = TRUE) keeps them",
           "varscreen_argument", call = sys.call())
  }
  if (length(which) > 1L && grDevices::dev.interactive()) {
    old <- grDevices::devAskNewPage(TRUE)
    on.exit(grDevices::devAskNewPage(old))
  }
  for (kind in which) {
    switch(kind,
           ranking = plot_ranking(x, ...),
           agreement = plot_agreement(x, ...),
           clusters = plot_clusters(x, ...))
  }
  invisible(x)
}

selected_colour <- "#2c7fb8"
rest_colour <- "grey75"
# Translucent, so the bars show through the chance band.
band_colour <- grDevices::adjustcolor("#d95f02", alpha.f = 0.4)

band_legend <- function(band) {
  if (any(band)) {
    graphics::legend("topright", legend = "chance: mean +/- 2 sd", fill = band_colour, border = NA, bty = "n",
                     cex = 0.8)
  }
}

# Above this many variables the plots show the profile of totals and the
# leading variables only.
wide_from <- 40L

# The variables the wide plots show by name: those above the largest gap
# and the next, at least 20 and at most 40.
leading <- function(x) {
  p <- nrow(x$ranking)
  seq_len(min(p, wide_from, max(20L, sum(x$ranking$above_gap) + 5L)))
}

draw <- function(f, defaults, dots) do.call(f, utils::modifyList(defaults, dots))

margin_for <- function(labels) max(5, 0.6 * max(nchar(labels), 1L)) + 1

# TOPRI in rank order, the variables selected beyond chance coloured, the
# chance band of each total (its mean under permutation, plus and minus 2
# standard deviations) in grey, the largest gap's cut dashed; at many
# variables the profile of every total with the selected ones named.
plot_ranking <- function(x, ...) {
  ranking <- x$ranking
  p <- nrow(ranking)
  heights <- ifelse(is.nan(ranking$topri), 0, ranking$topri)
  selected <- ranking$selected
  chosen <- sum(selected)
  gap <- sum(ranking$above_gap)
  low <- ranking$chance_mean - 2 * ranking$chance_sd
  high <- ranking$chance_mean + 2 * ranking$chance_sd
  band <- !is.na(low) & !is.na(high)
  limits <- range(0, heights, low[band], high[band])
  dots <- list(...)
  if (p > wide_from) {
    shown <- leading(x)
    old <- graphics::par(mar = c(4, 4, 4, 1))
    on.exit(graphics::par(old))
    draw(graphics::plot, list(x = seq_len(p), y = heights, type = "h", col = ifelse(selected, selected_colour, rest_colour),
                              xlab = "rank", ylab = "TOPRI (summed adjusted Rand index)",
                              main = sprintf("TOPRI by rank (%d variables)", p), lwd = 2, ylim = limits), dots)
    if (any(band)) graphics::segments(which(band), low[band], which(band), high[band], col = band_colour, lwd = 1.5)
    graphics::points(shown, heights[shown], pch = 16, cex = 0.6, col = ifelse(selected[shown], selected_colour, "grey40"))
    graphics::abline(h = 0, col = "grey40")
    if (gap > 0L && gap < p) graphics::abline(v = gap + 0.5, lty = 2)
    named <- ranking$variable[selected][seq_len(min(chosen, 15L))]
    if (chosen > 15L) named <- c(named, sprintf("... and %d more", chosen - 15L))
    if (any(band)) {
      graphics::legend("right", legend = "chance: mean +/- 2 sd", col = band_colour, lwd = 1.5, bty = "n", cex = 0.8)
    }
    graphics::legend("topright", legend = if (chosen > 0L) named else "none: nothing beyond chance",
                     title = sprintf("selected beyond chance (%d)", chosen), bty = "n", cex = 0.8,
                     text.col = selected_colour)
    return(invisible())
  }
  old <- graphics::par(mar = c(margin_for(ranking$variable), 4, 4, 1))
  on.exit(graphics::par(old))
  title <- if (chosen > 0L) "TOPRI by rank" else "TOPRI by rank: nothing selected beyond chance"
  centres <- draw(graphics::barplot, list(height = heights, names.arg = ranking$variable, las = 2,
                                          col = ifelse(selected, selected_colour, rest_colour), border = NA,
                                          ylab = "TOPRI (summed adjusted Rand index)", main = title,
                                          ylim = limits), dots)
  if (any(band)) {
    half <- if (p > 1L) 0.35 * min(diff(centres)) else 0.35
    graphics::rect(centres[band] - half, low[band], centres[band] + half, high[band], col = band_colour, border = NA)
  }
  graphics::abline(h = 0, col = "grey40")
  if (gap > 0L && gap < p) graphics::abline(v = mean(centres[c(gap, gap + 1L)]), lty = 2)
  if (any(is.nan(ranking$topri))) graphics::text(centres[is.nan(ranking$topri)], 0, "NaN", pos = 3, cex = 0.8)
  band_legend(band)
}

# The agreement of every pair in rank order (the leading variables only
# when there are many); the diagonal blank, NaN hatched.
plot_agreement <- function(x, ...) {
  p_all <- nrow(x$ranking)
  order <- x$ranking$variable[if (p_all > wide_from) leading(x) else seq_len(p_all)]
  values <- x$agreement[order, order, drop = FALSE]
  p <- length(order)
  dots <- list(...)
  palette <- if (is.null(dots$col)) grDevices::hcl.colors(21L, "Blue-Red 3") else dots$col
  dots$col <- palette
  old <- graphics::par(mar = c(margin_for(order), margin_for(order), 4, 6))
  on.exit(graphics::par(old))
  shown <- t(values[rev(seq_len(p)), , drop = FALSE])
  title <- if (p < p_all) sprintf("Adjusted Rand index: the %d leading of %d variables", p, p_all) else
    "Adjusted Rand index of each pair"
  draw(graphics::image, list(x = seq_len(p), y = seq_len(p), z = shown, zlim = c(-1, 1), axes = FALSE,
                             xlab = "", ylab = "", main = title), dots)
  nan <- which(is.nan(shown), arr.ind = TRUE)
  if (nrow(nan) > 0L) {
    graphics::rect(nan[, 1L] - 0.5, nan[, 2L] - 0.5, nan[, 1L] + 0.5, nan[, 2L] + 0.5, col = "grey60",
                   density = 20, border = NA)
  }
  graphics::axis(1, at = seq_len(p), labels = order, las = 2, tick = FALSE)
  graphics::axis(2, at = seq_len(p), labels = rev(order), las = 1, tick = FALSE)
  kept <- sum(x$ranking$above_gap)
  if (kept > 0L && kept < p) graphics::abline(v = kept + 0.5, h = p - kept + 0.5, lty = 2)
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
# cluster the variable alone puts them in; variables in rank order (the
# leading ones when there are many).
plot_clusters <- function(x, ...) {
  p_all <- nrow(x$ranking)
  order <- x$ranking$variable[if (p_all > wide_from) leading(x) else seq_len(p_all)]
  p <- length(order)
  dots <- list(...)
  colours <- if (is.null(dots$col)) grDevices::hcl.colors(max(x$k, 2L), "Dark 3") else rep_len(dots$col, max(x$k, 2L))
  dots$col <- NULL
  old <- graphics::par(mar = c(4, margin_for(order), 4, 1))
  on.exit(graphics::par(old))
  title <- if (p < p_all) sprintf("Clusters of the %d leading of %d variables", p, p_all) else "Each variable's clusters"
  draw(graphics::plot, list(x = NA, xlim = c(0, 1), ylim = c(0.5, p + 0.5), axes = FALSE,
                            xlab = "position within the variable's range", ylab = "", main = title), dots)
  for (rank in seq_len(p)) {
    values <- x$data[, order[rank]]
    span <- diff(range(values))
    position <- if (span > 0) (values - min(values)) / span else rep(0.5, length(values))
    y <- p + 1 - rank
    # A fixed spread (not random: a plot leaves R's random numbers alone).
    spread <- ((seq_along(values) * 0.6180339887) %% 1 - 0.5) * 0.5
    graphics::points(position, y + spread, pch = 16, cex = 0.6, col = colours[x$labels[, order[rank]]])
  }
  graphics::axis(1)
  graphics::axis(2, at = p + 1 - seq_len(p), labels = order, las = 1, tick = FALSE)
  kept <- sum(x$ranking$above_gap)
  if (kept > 0L && kept < p) graphics::abline(h = p + 0.5 - kept, lty = 2)
}
