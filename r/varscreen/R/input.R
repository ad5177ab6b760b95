# The data table as the library reads it: a double matrix, column-major,
# with names for its rows and columns.

# Stops with a condition of class c("varscreen_error", class, "error"):
# code can tell the refusals apart, people read the message.
refuse <- function(message, class, call, ...) {
  condition <- structure(
    class = c(class, "varscreen_error", "error", "condition"),
    list(message = message, call = call, ...)
  )
  stop(condition)
}

quoted_list <- function(names, at_most = 10L) {
  shown <- paste0("'", utils::head(names, at_most), "'", collapse = ", ")
  if (length(names) > at_most) shown <- paste0(shown, " and ", length(names) - at_most, " more")
  shown
}

# A double matrix, with the names of its rows and columns beside it, from
# a numeric matrix (a double one is passed on as it is, without a copy:
# nothing of it is changed, not even its names) or a data.frame's numeric
# columns.
screening_table <- function(x, drop_non_numeric, call) {
  dropped <- character()
  if (is.data.frame(x)) {
    numeric <- vapply(x, function(column) is.numeric(column) && is.null(dim(column)), logical(1L))
    if (!all(numeric)) {
      which_columns <- names(x)[!numeric]
      if (!drop_non_numeric) {
        first <- which(!numeric)[1L]
        refuse(
          sprintf("column %d ('%s') of the data is not numeric (%s); drop_non_numeric = TRUE leaves such columns out",
                  first, names(x)[first], class(x[[first]])[1L]),
          "varscreen_non_numeric", call, column = first
        )
      }
      message("varscreen: left out the non-numeric ", if (length(which_columns) == 1L) "column " else "columns ",
              quoted_list(which_columns))
      dropped <- which_columns
      x <- x[numeric]
    }
    names <- names(x)
    rows <- row.names(x)
    values <- matrix(0, nrow = nrow(x), ncol = length(x))
    for (j in seq_along(x)) values[, j] <- as.double(x[[j]])
    dimnames(values) <- list(rows, names)
    x <- values
  } else if (is.matrix(x)) {
    if (!is.numeric(x)) {
      refuse(sprintf("the data are a %s matrix; a numeric matrix or a data.frame is needed", typeof(x)),
             "varscreen_non_numeric", call)
    }
    if (!is.double(x)) storage.mode(x) <- "double"
  } else {
    refuse(sprintf("the data are of class '%s'; a numeric matrix or a data.frame is needed", class(x)[1L]),
           "varscreen_non_numeric", call)
  }
  columns <- colnames(x)
  if (is.null(columns)) columns <- paste0("V", seq_len(ncol(x)))
  rows <- rownames(x)
  if (is.null(rows)) rows <- as.character(seq_len(nrow(x)))
  list(values = x, rows = rows, columns = columns, non_numeric_dropped = dropped)
}

value_text <- function(value) {
  if (is.na(value) && !is.nan(value)) "NA" else if (is.nan(value)) "NaN" else if (value > 0) "Inf" else "-Inf"
}

# The rows holding NA, NaN or an infinity.
incomplete_rows <- function(values) {
  unname(which(rowSums(!is.finite(values)) > 0))
}
