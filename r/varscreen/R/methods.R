# What a fit shows: print, summary and the accessors.

format_topri <- function(values) sprintf("%10.6f", values)

rows_line <- function(x) {
  n <- length(x$working_rows)
  used <- x$rows - length(x$rows_dropped)
  text <- if (x$subsampled) {
    sprintf("the method's fixed draw of %d of the %d rows clustered", n, used)
  } else {
    sprintf("all %d rows clustered", n)
  }
  if (length(x$rows_dropped) > 0L) text <- paste0(text, sprintf(" (%d incomplete left out)", length(x$rows_dropped)))
  text
}

print.varscreen <- function(x, ...) {
  p <- nrow(x$ranking)
  cat(sprintf("varscreen: %d rows, %d variables, k = %d clusters; %s\n\n", x$rows, p, x$k, rows_line(x)))
  names <- format(c("variable", x$ranking$variable))
  cat(" rank  ", names[1L], "       TOPRI  kept\n", sep = "")
  kept_count <- sum(x$ranking$kept)
  for (rank in seq_len(p)) {
    cat(sprintf("%5d  %s  %s%s\n", rank, names[rank + 1L], format_topri(x$ranking$topri[rank]),
                if (x$ranking$kept[rank]) "     *" else ""))
    if (rank == kept_count && rank < p) {
      cat(sprintf(" ----- the largest gap in TOPRI (%s): the variables above are kept -----\n",
                  sprintf("%.6f", x$largest_gap)))
    }
  }
  if (kept_count == 0L) cat(" (no gap qualifies: the cut keeps no variable)\n")
  invisible(x)
}

summary.varscreen <- function(object, ...) {
  agreement <- object$agreement
  nan_at <- which(is.nan(agreement) & upper.tri(agreement), arr.ind = TRUE)
  nan_pairs <- data.frame(first = rownames(agreement)[nan_at[, 1L]], second = colnames(agreement)[nan_at[, 2L]],
                          stringsAsFactors = FALSE)
  structure(list(
    k = object$k,
    variables = nrow(object$ranking),
    selected = object$selected,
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
  cat(sprintf("varscreen with k = %d clusters on %d variables\n", x$k, x$variables))
  cat(sprintf("Rows: %d; %s\n", x$rows, x$rows_line))
  if (length(x$variables_dropped) > 0L) cat("Variables left out:", quoted_list(x$variables_dropped, 20L), "\n")
  if (length(x$selected) > 0L) {
    cat(sprintf("Kept (%d, above the largest gap in TOPRI, %s): %s\n", length(x$selected),
                sprintf("%.6f", x$largest_gap), paste(x$selected, collapse = ", ")))
  } else {
    cat("Kept: none (no gap qualifies)\n")
  }
  if (nrow(x$nan_pairs) == 0L) {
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

fitted.varscreen <- function(object, ...) object$labels

nobs.varscreen <- function(object, ...) length(object$working_rows)
