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

is_numeric_column <- function(column) is.numeric(column) && is.null(dim(column))

# A double matrix, with the names of its rows and columns beside it, from
# a numeric matrix (a double one is passed on as it is, without a copy:
# nothing of it is changed, not even its names) or a data.frame's numeric
# columns. Names must tell the columns apart, and a column without a
# single value is named as such, whatever its type.
screening_table <- function(x, drop_non_numeric, call) {
  dropped <- character()
  if (is.data.frame(x)) {
    all_missing <- vapply(x, function(column) length(column) > 0L && all(is.na(column)), logical(1L))
    if (any(all_missing)) refuse_all_missing(which(all_missing), names(x), call)
    numeric <- vapply(x, is_numeric_column, logical(1L))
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
      refuse(sprintf("the data are a %s matrix; a numeric matrix, a data.frame or a numeric vector is needed", typeof(x)),
             "varscreen_non_numeric", call)
    }
    if (!is.double(x)) storage.mode(x) <- "double"
    if (nrow(x) > 0L) {
      all_missing <- which(colSums(!is.na(x)) == 0L)
      if (length(all_missing) > 0L) refuse_all_missing(all_missing, colnames(x), call)
    }
  } else {
    refuse(sprintf("the data are of class '%s'; a numeric matrix, a data.frame or a numeric vector is needed",
                   class(x)[1L]), "varscreen_non_numeric", call)
  }
  columns <- colnames(x)
  if (is.null(columns)) columns <- paste0("V", seq_len(ncol(x)))
  twice <- unique(columns[duplicated(columns)])
  if (length(twice) > 0L) {
    refuse(sprintf("the column %s %s more than once; each variable needs a name of its own (make.unique() gives them)",
                   if (length(twice) == 1L) "name" else "names", paste(quoted_list(twice), if (length(twice) == 1L) "appears" else "appear")),
           "varscreen_duplicate_names", call, names = twice)
  }
  rows <- rownames(x)
  if (is.null(rows)) rows <- as.character(seq_len(nrow(x)))
  list(values = x, rows = rows, columns = columns, non_numeric_dropped = dropped)
}

refuse_all_missing <- function(at, names, call) {
  first <- at[1L]
  shown <- if (is.null(names)) sprintf("column %d", first) else sprintf("column %d ('%s')", first, names[first])
  refuse(sprintf("%s holds only missing values (NA)%s; leave it out of the data", shown,
                 if (length(at) > 1L) sprintf(", as do %d other columns", length(at) - 1L) else ""),
         "varscreen_all_missing", call, column = first)
}

value_text <- function(value) {
  if (is.na(value) && !is.nan(value)) "NA" else if (is.nan(value)) "NaN" else if (value > 0) "Inf" else "-Inf"
}

# The rows holding NA, NaN or an infinity.
incomplete_rows <- function(values) {
  unname(which(rowSums(!is.finite(values)) > 0))
}
