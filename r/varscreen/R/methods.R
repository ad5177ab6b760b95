# What a fit shows: print, summary, the accessors and predict.

format_topri <- function(values, digits) {
  if (is.null(digits)) sprintf("%10.6f", values) else formatC(format(values, digits = digits), width = 10L)
}

rows_line <- function(x) {
  n <- length(x$working_rows)
  used <- x$rows - length(x$rows_dropped)
  text <- if (x$subsampled) {
    sprintf("the method's fixed draw of %d of the %d rows clustered", n, used)
  } else {
    sprintf("all %d %s clustered", n, plural(n, "row"))
  }
  if (length(x$rows_dropped) > 0L) text <- paste0(text, sprintf(" (%d incomplete left out)", length(x$rows_dropped)))
  text
}

plural <- function(count, word) if (count == 1L) word else paste0(word, "s")

# The ranks print shows: all of them up to 2n + 5, else the top n, the
# bottom n and the ranks around the cut.
shown_ranks <- function(p, kept, n) {
  if (p <= 2L * n + 5L) return(seq_len(p))
  around <- if (kept > 0L) seq.int(kept - 1L, kept + 2L) else integer()
  ranks <- sort(unique(c(seq_len(n), around, seq.int(p - n + 1L, p))))
  ranks[ranks >= 1L & ranks <= p]
}

print.varscreen <- function(x, n = 20L, digits = NULL, ...) {
  if (!is.numeric(n) || length(n) != 1L || is.na(n) || n < 1) {
    refuse("n must be a positive whole number", "varscreen_argument", call = sys.call())
  }
  ranking <- x$ranking
  p <- nrow(ranking)
  cat(sprintf("varscreen: %d %s, %d %s, k = %d clusters; %s\n\n", x$rows, plural(x$rows, "row"), p,
              plural(p, "variable"), x$k, rows_line(x)))
  gap_count <- sum(ranking$above_gap)
  ranks <- shown_ranks(p, gap_count, as.integer(n))
  names <- format(c("variable", ranking$variable[ranks]))
  stable <- !is.null(ranking$selection_frequency)
  cat(" rank  ", names[1L], "       TOPRI        z  adj. p  selected", if (stable) "  freq" else "", "\n", sep = "")
  totals <- format_topri(ranking$topri[ranks], digits)
  for (at in seq_along(ranks)) {
    rank <- ranks[at]
    row <- ranking[rank, ]
    if (at > 1L && rank > ranks[at - 1L] + 1L) cat(sprintf("  ... and %d more\n", rank - ranks[at - 1L] - 1L))
    cat(sprintf("%5d  %s  %s %8s  %6s  %8s%s%s\n", rank, names[at + 1L], totals[at], number_text(row$z, "%.2f"),
                p_text(row$p.adjusted), if (row$selected) "*" else "",
                if (stable) sprintf("  %4s", number_text(row$selection_frequency, "%.2f")) else "",
                if (is.na(row$why)) "" else paste0("  ", row$why)))
    if (rank == gap_count && rank < p) {
      cat(sprintf(" ----- the largest gap in TOPRI (%s): the cut of the method -----\n",
                  if (is.null(digits)) sprintf("%.6f", x$largest_gap) else format(x$largest_gap, digits = digits)))
    }
  }
  cat("\n", headline_text(x), "\n", sep = "")
  if (nrow(x$copies) > 0L) cat(copies_text(x$copies), "\n", sep = "")
  cat("\nAvailable components:\n\n")
  print(names(x))
  invisible(x)
}

number_text <- function(value, format) if (is.na(value)) "" else sprintf(format, value)

p_text <- function(value) {
  if (is.na(value)) "" else if (value < 0.001) "<0.001" else sprintf("%.3f", value)
}

# The headline: the selection beyond chance, or that there is none, said as
# a finding; and the method's cut under its own name.
headline_text <- function(x) {
  gap <- if (length(x$gap_cut) > 0L) {
    sprintf("The largest gap's cut (gap_cut()): %d %s", length(x$gap_cut), plural(length(x$gap_cut), "variable"))
  } else {
    "The largest gap's cut: none (no gap qualifies)"
  }
  if (!isTRUE(x$chance_level)) {
    return(sprintf("Selected beyond chance: not computed (chance_level = FALSE or too many variables)\n%s", gap))
  }
  if (length(x$selected) == 0L) {
    return(sprintf("Selected beyond chance: none; no variable agrees with the others beyond chance (adjusted p below %s)\n%s",
                   format(x$level), gap))
  }
  sprintf("Selected beyond chance (adjusted p below %s, above the largest gap): %d, %s\n%s", format(x$level),
          length(x$selected), quoted_list(x$selected, 20L), gap)
}

copies_text <- function(copies) {
  shown <- utils::head(copies, 20L)
  paste0("Left out as copies: ", paste0("'", shown$variable, "' (of '", shown$copy_of, "')", collapse = ", "),
         if (nrow(copies) > 20L) sprintf(" and %d more", nrow(copies) - 20L) else "")
}

summary.varscreen <- function(object, ...) {
  agreement <- object$agreement
  nan_pairs <- if (is.null(agreement)) NULL else {
    nan_at <- which(is.nan(agreement) & upper.tri(agreement), arr.ind = TRUE)
    data.frame(first = rownames(agreement)[nan_at[, 1L]], second = colnames(agreement)[nan_at[, 2L]],
               stringsAsFactors = FALSE)
  }
  structure(list(
    k = object$k,
    variables = nrow(object$ranking),
    selected = object$selected,
    headline = headline_text(object),
    copies = object$copies,
    stability = object$stability,
    chance = object$ranking[, c("variable", "z", "p.value", "p.adjusted", "selected", "above_gap")],
    largest_gap = object$largest_gap,
    nan_pairs = nan_pairs,
    rows = object$rows,
    rows_clustered = length(object$working_rows),
    subsampled = object$subsampled,
    rows_dropped = object$rows_dropped,
    variables_dropped = object$variables_dropped,
    warnings = object$warnings,
    rows_line = rows_line(object)
  ), class = "summary.varscreen")
}

print.summary.varscreen <- function(x, ...) {
  cat(sprintf("varscreen with k = %d clusters on %d %s\n", x$k, x$variables, plural(x$variables, "variable")))
  cat(sprintf("Rows: %d; %s\n", x$rows, x$rows_line))
  if (length(x$variables_dropped) > 0L) cat("Variables left out:", quoted_list(x$variables_dropped, 20L), "\n")
  cat(x$headline, "\n", sep = "")
  shown <- x$chance[x$chance$selected | x$chance$above_gap, , drop = FALSE]
  if (nrow(shown) > 0L && !all(is.na(shown$p.adjusted))) {
    cat("Above the largest gap:\n")
    print(shown, row.names = FALSE, digits = 4L)
  }
  if (nrow(x$copies) > 0L) cat(copies_text(x$copies), "\n", sep = "")
  if (!is.null(x$stability)) {
    cat(sprintf("Stability: measured over %d random halves of %d rows (selection_frequency, median_rank, rank_low, rank_high in the ranking)\n",
                x$stability$resamples, as.integer(x$stability$objects)))
  }
  if (is.null(x$nan_pairs)) {
    cat("NaN agreements (0/0): not kept in this fit\n")
  } else if (nrow(x$nan_pairs) == 0L) {
    cat("NaN agreements (0/0): none\n")
  } else {
    pairs <- paste0(x$nan_pairs$first, " & ", x$nan_pairs$second)
    cat(sprintf("NaN agreements (0/0): %d pairs: %s%s\n", length(pairs), paste(utils::head(pairs, 10L), collapse = ", "),
                if (length(pairs) > 10L) ", ..." else ""))
  }
  if (nrow(x$warnings) == 0L) {
    cat("Warnings: none\n")
  } else {
    cat("Warnings:\n")
    cat(paste0("  ", x$warnings$message, "\n"), sep = "")
  }
  invisible(x)
}

selected <- function(object, ...) UseMethod("selected")

selected.varscreen <- function(object, ...) object$selected

# The method's largest-gap cut: the variables above the largest gap in
# TOPRI, in rank order, whatever their chance level.
gap_cut <- function(object, ...) UseMethod("gap_cut")

gap_cut.varscreen <- function(object, ...) object$gap_cut

fitted.varscreen <- function(object, ...) object$labels

nobs.varscreen <- function(object, ...) length(object$working_rows)

# The totals (TOPRI) by variable, in the data's order of columns.
coef.varscreen <- function(object, ...) object$topri

# The ranking table, one row per variable in rank order.
as.data.frame.varscreen <- function(x, row.names = NULL, optional = FALSE, ...) {
  out <- x$ranking
  row.names(out) <- if (is.null(row.names)) NULL else row.names
  out
}

# Rows of newdata put in each variable's clusters: the nearest of the
# variable's final centroids, a tie to the lower cluster number.
predict.varscreen <- function(object, newdata, ...) {
  call <- sys.call()
  if (missing(newdata)) return(object$labels)
  variables <- colnames(object$centers)
  if (is.numeric(newdata) && is.null(dim(newdata))) {
    if (length(variables) != 1L) {
      refuse(sprintf("newdata is a vector, one variable; this fit has %d, so newdata must hold the columns %s",
                     length(variables), quoted_list(variables)), "varscreen_argument", call = call)
    }
    newdata <- matrix(newdata, ncol = 1L, dimnames = list(names(newdata), variables))
  }
  if (!is.data.frame(newdata) && !is.matrix(newdata)) {
    refuse("newdata must be a data.frame or a numeric matrix", "varscreen_argument", call = call)
  }
  missing_columns <- setdiff(variables, colnames(newdata))
  if (length(missing_columns) > 0L) {
    refuse(sprintf("newdata lacks the fit's %s %s", plural(length(missing_columns), "variable"),
                   quoted_list(missing_columns)), "varscreen_argument", call = call)
  }
  values <- vapply(variables, function(v) {
    column <- if (is.data.frame(newdata)) newdata[[v]] else newdata[, v]
    if (!is.numeric(column)) refuse(sprintf("newdata's column '%s' is not numeric", v), "varscreen_argument", call = call)
    as.double(column)
  }, numeric(NROW(newdata)))
  values <- matrix(values, nrow = NROW(newdata), dimnames = list(rownames(newdata), variables))
  if (!is.null(object$scaling)) {
    # The centers are on the standardised values: new rows are put on them.
    values <- sweep(sweep(values, 2L, object$scaling$center[variables]), 2L, object$scaling$scale[variables], "/")
  }
  labels <- matrix(NA_integer_, nrow(values), ncol(values), dimnames = dimnames(values))
  for (j in seq_along(variables)) {
    centers <- object$centers[, j]
    formed <- which(!is.nan(centers))
    for (i in which(is.finite(values[, j]))) {
      distance <- abs(values[i, j] - centers[formed])
      # which.min takes the first of equal distances: the lower cluster.
      labels[i, j] <- formed[which.min(distance)]
    }
  }
  labels
}

print.varscreen_sweep <- function(x, ...) {
  cat(sprintf("varscreen sweep over k = %s: the variables each k selects beyond chance (*)\n\n", paste(x$k, collapse = ", ")))
  # Variables in the order of their best rank over the sweep.
  best <- apply(vapply(x$fits, function(fit) match(rownames(x$kept), fit$ranking$variable),
                       integer(nrow(x$kept))), 1L, min)
  marks <- ifelse(x$kept, "*", "")
  table <- rbind(marks[order(best), , drop = FALSE],
                 "selected" = colSums(x$kept),
                 "largest z" = ifelse(is.na(x$strength), "", formatC(x$strength, format = "f", digits = 2)),
                 "largest gap" = formatC(x$largest_gap, format = "f", digits = 4))
  print(noquote(table), right = TRUE)
  invisible(x)
}
