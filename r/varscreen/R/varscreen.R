# The screening of a data table: one fit for one k, a sweep for several
# (man/varscreen.Rd).
varscreen <- function(x, k = 3L, na.rm = FALSE, drop_non_numeric = FALSE, drop_constant = FALSE,
                      working_objects = c("method", "all"), threads = 1L) {
  call <- match.call()
  working_objects <- match.arg(working_objects)
  check_flag(na.rm, "na.rm", call)
  check_flag(drop_non_numeric, "drop_non_numeric", call)
  check_flag(drop_constant, "drop_constant", call)
  k <- check_clusters(k, call)
  threads <- check_threads(threads, call)

  table <- screening_table(x, drop_non_numeric, call)
  values <- table$values
  rows_dropped <- integer()
  if (na.rm) {
    rows_dropped <- incomplete_rows(values)
    if (length(rows_dropped) > 0L) {
      message(sprintf("varscreen: left out %d of the %d rows, which hold NA, NaN or an infinity: %s",
                      length(rows_dropped), nrow(values), quoted_list(table$rows[rows_dropped])))
    }
  }
  setting <- list(values = values, rows = table$rows, columns = table$columns, na.rm = na.rm, drop_constant = drop_constant,
                  all_rows = working_objects == "all", threads = threads, rows_dropped = rows_dropped,
                  non_numeric_dropped = table$non_numeric_dropped)

  if (length(k) == 1L) return(screen_once(setting, k, call, in_sweep = FALSE))
  fits <- lapply(k, function(clusters) screen_once(setting, clusters, call, in_sweep = TRUE))
  names(fits) <- as.character(k)
  new_sweep(fits, k, call)
}

check_flag <- function(value, name, call) {
  if (!is.logical(value) || length(value) != 1L || is.na(value)) {
    refuse(sprintf("%s must be TRUE or FALSE", name), "varscreen_argument", call = call)
  }
}

check_clusters <- function(k, call) {
  limit <- .screen_limits()$max_clusters
  if (!is.numeric(k) || length(k) == 0L || anyNA(k) || any(!is.finite(k)) || any(k != round(k))) {
    refuse("k must be whole numbers of clusters", "varscreen_argument", call = call)
  }
  if (any(k < 1 | k > limit)) {
    bad <- k[k < 1 | k > limit][1L]
    refuse(sprintf("k = %s clusters asked; from 1 to %d are allowed", format(bad), limit),
           c("clusters_out_of_range", "varscreen_refusal"), call = call, code = "clusters_out_of_range")
  }
  if (anyDuplicated(k)) refuse("k holds a number of clusters twice", "varscreen_argument", call = call)
  as.integer(k)
}

check_threads <- function(threads, call) {
  if (!is.numeric(threads) || length(threads) != 1L || is.na(threads) || threads < 0 ||
      threads != round(threads) || threads > 1024) {
    refuse("threads must be a whole number from 0 (one per core) to 1024", "varscreen_argument",
           call = call)
  }
  as.integer(threads)
}

# The warnings of the library that a user is told of as R warnings; the
# others are facts shown by print() and summary(), or were asked for.
warned_codes <- c("clusters_not_below_objects", "constant_variables", "fewer_clusters_formed",
                  "nan_agreements", "all_totals_nan", "small_largest_gap")

screen_once <- function(setting, clusters, call, in_sweep) {
  values <- setting$values
  out <- .screen_columns(values, clusters, setting$all_rows, setting$drop_constant, setting$na.rm,
                         setting$threads)
  if (!is.null(out$refusal)) refuse_screening(out$refusal, setting, call)

  names <- setting$columns[out$variables]
  labels <- out$labels
  dimnames(labels) <- list(setting$rows[out$working_rows], names)
  agreement <- out$agreement
  dimnames(agreement) <- list(names, names)
  topri <- stats::setNames(out$totals, names)
  kept <- seq_along(out$ranking) <= length(out$kept)
  ranking <- data.frame(rank = seq_along(out$ranking), variable = names[out$ranking],
                        column = out$variables[out$ranking], topri = out$ranked_totals, kept = kept,
                        stringsAsFactors = FALSE)
  warnings <- data.frame(code = out$warning_codes, message = out$warning_messages, stringsAsFactors = FALSE)
  working <- values[out$working_rows, , drop = FALSE]
  dimnames(working) <- list(setting$rows[out$working_rows], setting$columns)
  warnings <- r_warning_texts(warnings, out$warning_facts, setting)
  constant_dropped <- setdiff(setting$columns, names)
  if (length(constant_dropped) > 0L) {
    message(prefix(in_sweep, clusters), "varscreen: left out the constant ",
            if (length(constant_dropped) == 1L) "variable " else "variables ", quoted_list(constant_dropped))
  }
  for (w in which(warnings$code %in% warned_codes)) {
    warning(prefix(in_sweep, clusters), warnings$message[w], call. = FALSE)
  }

  structure(list(
    call = call,
    k = out$clusters,
    ranking = ranking,
    selected = names[out$kept],
    topri = topri,
    largest_gap = out$largest_drop,
    agreement = agreement,
    labels = labels,
    working_rows = out$working_rows,
    rows = nrow(values),
    subsampled = "subsample_drawn" %in% warnings$code,
    rows_dropped = setting$rows_dropped,
    variables_dropped = c(setting$non_numeric_dropped, constant_dropped),
    data = working[, out$variables, drop = FALSE],
    warnings = warnings
  ), class = "varscreen")
}

prefix <- function(in_sweep, clusters) if (in_sweep) sprintf("k = %d: ", clusters) else ""

# The library's warnings worded in R's terms from the facts each carries:
# columns and rows by their names, the options by R's arguments. A warning
# that names nothing keeps the library's text.
r_warning_texts <- function(warnings, facts, setting) {
  for (w in seq_len(nrow(warnings))) {
    columns <- setting$columns[facts$variables[[w]]]
    some <- if (length(columns) == 1L) "this variable is" else "these variables are"
    warnings$message[w] <- switch(warnings$code[w],
      constant_variables = sprintf(
        "%s constant on the working objects: %s; such a variable puts every object in one cluster and agrees with no other (0, and 0/0 = NaN with another constant one)",
        some, quoted_list(columns)),
      constant_variables_dropped = sprintf("%s constant on the working objects and left out: %s", some,
                                           quoted_list(columns)),
      fewer_clusters_formed = sprintf("%s formed fewer than the %d clusters asked: %s",
                                      if (length(columns) == 1L) "this variable" else "these variables",
                                      facts$asked[w],
                                      paste0("'", columns, "' (", facts$formed[[w]], ")", collapse = ", ")),
      subsample_drawn = sprintf(
        "the working objects are the method's fixed draw of %d of the %d rows (more than 500); working_objects = \"all\" clusters every row",
        as.integer(facts$drawn[w]), as.integer(facts$objects[w])),
      incomplete_rows_dropped = sprintf("%d of the %d rows hold NA, NaN or an infinity and were left out: %s",
                                        length(facts$rows[[w]]), as.integer(facts$objects[w]),
                                        quoted_list(setting$rows[facts$rows[[w]]])),
      warnings$message[w])
  }
  warnings
}

# A refusal of the library as an R error, of classes "varscreen_refusal"
# and its code. A non-finite value is named by R's row and column.
refuse_screening <- function(refusal, setting, call) {
  message <- refusal$message
  if (refusal$code == "non_finite_value") {
    i <- refusal$row
    j <- refusal$column
    message <- sprintf("row %d ('%s'), column %d ('%s') holds %s; every value must be finite, or na.rm = TRUE leaves such rows out",
                       i, setting$rows[i], j, setting$columns[j], value_text(setting$values[i, j]))
  } else if (refusal$code == "too_large" && setting$all_rows) {
    message <- paste0(message, " (working_objects = \"all\")")
  }
  refuse(message, c(refusal$code, "varscreen_refusal"), call = call, code = refusal$code,
         row = refusal$row, column = refusal$column)
}
