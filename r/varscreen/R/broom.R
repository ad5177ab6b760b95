# Methods for the generics tidy(), glance() and augment() that broom
# uses; registered in NAMESPACE when the generics package is loaded, so
# broom stays a suggestion.

# One row per variable: the ranking table.
tidy.varscreen <- function(x, ...) {
  out <- x$ranking
  row.names(out) <- NULL
  out
}

# One row for the fit.
glance.varscreen <- function(x, ...) {
  data.frame(k = x$k, variables = nrow(x$ranking), selected = length(x$selected), level = x$level,
             gap_cut = length(x$gap_cut), largest_gap = x$largest_gap,
             rows = x$rows, rows_clustered = length(x$working_rows), subsampled = x$subsampled,
             warnings = nrow(x$warnings))
}

# The data with each variable's cluster beside it (.cluster_<variable>,
# a factor): the working rows by default, or newdata's rows by predict().
augment.varscreen <- function(x, data = NULL, newdata = NULL, ...) {
  if (!is.null(newdata)) {
    labels <- predict.varscreen(x, newdata)
    base <- as.data.frame(newdata)
  } else {
    if (is.null(data)) {
      if (is.null(x$data)) refuse("this fit keeps no data; give data =", "varscreen_argument", call = sys.call())
      data <- x$data
    }
    if (NROW(data) != length(x$working_rows)) {
      refuse(sprintf("data has %d rows; the fit clustered %d (give the working rows, or newdata = to assign others)",
                     NROW(data), length(x$working_rows)), "varscreen_argument", call = sys.call())
    }
    labels <- x$labels
    base <- as.data.frame(data)
  }
  clusters <- lapply(seq_len(ncol(labels)), function(j) factor(labels[, j], levels = seq_len(x$k)))
  names(clusters) <- paste0(".cluster_", colnames(labels))
  cbind(base, as.data.frame(clusters, optional = TRUE))
}
