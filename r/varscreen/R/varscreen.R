# The screening of a data table: one fit for one k, a sweep for several
# (man/varscreen.Rd).
varscreen <- function(x, ...) UseMethod("varscreen")

varscreen.formula <- function(x, data, k = 3L, ...) {
  call <- match.call()
  call[[1L]] <- as.name("varscreen")
  if (missing(data) || !is.data.frame(data)) {
    refuse("the formula's variables are read from data = a data.frame", "varscreen_argument", call = call)
  }
  if (length(x) != 2L) {
    refuse("a screening has no response: write the formula as ~ a + b + c (or ~ . for every numeric column)",
           "varscreen_argument", call = call)
  }
  if ("." %in% all.vars(x)) {
    numeric <- vapply(data, is_numeric_column, logical(1L))
    if (!all(numeric)) {
      message("varscreen: ~ . takes the numeric columns; left out ", quoted_list(names(data)[!numeric]))
      data <- data[numeric]
    }
  }
  terms <- stats::terms(x, data = data)
  labels <- attr(terms, "term.labels")
  frame <- stats::model.frame(terms, data = data, na.action = stats::na.pass)
  if (!all(labels %in% names(frame))) {
    refuse(sprintf("the formula's terms %s are not columns; a screening takes each variable alone, without interactions",
                   quoted_list(setdiff(labels, names(frame)))), "varscreen_argument", call = call)
  }
  attr(frame, "terms") <- NULL
  screen_data(frame, k = k, call = call, ...)
}

varscreen.default <- function(x, k = 3L, na.action = NULL, drop_non_numeric = FALSE, drop_constant = TRUE,
                              working_objects = c("all", "method"), threads = 1L, keep = FALSE,
                              group_copies = TRUE, copy_tolerance = 1e-4, scale = FALSE, chance_level = TRUE,
                              level = 0.05, seed = 0, stability = "auto", na.rm, ...) {
  call <- match.call()
  call[[1L]] <- as.name("varscreen")
  if (is.numeric(x) && is.null(dim(x))) {
    # A vector is one variable, named as the caller wrote it.
    name <- deparse(substitute(x), width.cutoff = 60L)[1L]
    x <- matrix(x, ncol = 1L, dimnames = list(names(x), if (make.names(name) == name) name else "x"))
  }
  screen_data(x, k = k, call = call, na.action = na.action, drop_non_numeric = drop_non_numeric,
              drop_constant = drop_constant, working_objects = working_objects, threads = threads, keep = keep,
              group_copies = group_copies, copy_tolerance = copy_tolerance, scale = scale,
              chance_level = chance_level, level = level, seed = seed, stability = stability, na.rm = na.rm, ...)
}

screen_data <- function(x, k, call, na.action = NULL, drop_non_numeric = FALSE, drop_constant = TRUE,
                        working_objects = c("all", "method"), threads = 1L, keep = FALSE, group_copies = TRUE,
                        copy_tolerance = 1e-4, scale = FALSE, chance_level = TRUE, level = 0.05, seed = 0,
                        stability = "auto", na.rm, ...) {
  unknown <- names(list(...))
  if (length(list(...)) > 0L) {
    refuse(sprintf("unknown %s: %s", plural(length(list(...)), "argument"),
                   if (is.null(unknown)) "one without a name" else quoted_list(unknown[nzchar(unknown)])),
           "varscreen_argument", call = call)
  }
  working_objects <- choose_one(working_objects, c("all", "method"), "working_objects", call)
  check_flag(drop_non_numeric, "drop_non_numeric", call)
  check_flag(drop_constant, "drop_constant", call)
  check_flag(keep, "keep", call)
  choices <- screening_choices(group_copies, copy_tolerance, scale, chance_level, level, seed, stability,
                               single = length(k) == 1L, call)
  omit <- omits_incomplete(na.action, na.rm, call)
  k <- check_clusters(k, call)
  threads <- check_threads(threads, call)

  table <- screening_table(x, drop_non_numeric, call)
  values <- table$values
  rows_dropped <- integer()
  if (omit) {
    rows_dropped <- incomplete_rows(values)
    if (length(rows_dropped) > 0L) {
      message(sprintf("varscreen: left out %d of the %d rows, which hold NA, NaN or an infinity: %s",
                      length(rows_dropped), nrow(values), quoted_list(table$rows[rows_dropped])))
    }
  }
  setting <- list(values = values, rows = table$rows, columns = table$columns, omit = omit, drop_constant = drop_constant,
                  all_rows = working_objects == "all", threads = threads, rows_dropped = rows_dropped,
                  non_numeric_dropped = table$non_numeric_dropped, choices = choices)
  if (ncol(values) == 1L) {
    signal_warning("varscreen_single_variable", "single_variable", call,
                   "one variable: its clusters are found, but a screening compares variables, and at least two are needed for an agreement, a ranking or a cut")
  }

  if (length(k) == 1L) return(screen_once(setting, k, call, in_sweep = FALSE))
  fits <- lapply(k, function(clusters) {
    fit <- screen_once(setting, clusters, call, in_sweep = TRUE)
    if (keep) fit else lighten(fit)
  })
  names(fits) <- as.character(k)
  new_sweep(fits, k, call, keep)
}

# The choices of the chance level, the stability, copies and scale, as the
# library takes them. Stability "auto" measures it on a single screening
# within the library's budget, and not in a sweep unless a count is given.
screening_choices <- function(group_copies, copy_tolerance, scale, chance_level, level, seed, stability, single,
                              call) {
  check_flag(group_copies, "group_copies", call)
  check_flag(scale, "scale", call)
  check_flag(chance_level, "chance_level", call)
  if (!is.numeric(copy_tolerance) || length(copy_tolerance) != 1L || is.na(copy_tolerance) ||
      copy_tolerance < 0 || copy_tolerance >= 1) {
    refuse("copy_tolerance must be a number from 0 up to (not including) 1", "varscreen_argument", call = call)
  }
  if (!is.numeric(level) || length(level) != 1L || is.na(level) || level <= 0 || level >= 1) {
    refuse("level must be a number between 0 and 1", "varscreen_argument", call = call)
  }
  if (!is.numeric(seed) || length(seed) != 1L || is.na(seed) || seed < 0 || seed != round(seed) || seed >= 2^53) {
    refuse("seed must be a whole number from 0 to 2^53 - 1", "varscreen_argument", call = call)
  }
  resamples <- if (identical(stability, "auto")) {
    if (single) -1L else 0L
  } else if (isFALSE(stability)) {
    0L
  } else if (isTRUE(stability)) {
    100L
  } else if (is.numeric(stability) && length(stability) == 1L && !is.na(stability) && stability >= 0 &&
             stability == round(stability) && stability <= 10000) {
    as.integer(stability)
  } else {
    refuse("stability must be \"auto\", TRUE (100 halves), FALSE or a whole number of halves from 0 to 10000",
           "varscreen_argument", call = call)
  }
  list(chance_level = chance_level, level = as.double(level), seed = as.double(seed), stability = resamples,
       group_copies = group_copies, copy_tolerance = as.double(copy_tolerance), scale = scale)
}

# One of several words, refused in the package's own terms.
choose_one <- function(value, choices, name, call) {
  if (identical(value, choices)) return(choices[1L])
  if (!is.character(value) || length(value) != 1L || is.na(value) || !(value %in% choices)) {
    refuse(sprintf("%s must be one of %s", name, paste0("\"", choices, "\"", collapse = ", ")), "varscreen_argument",
           call = call)
  }
  value
}

# na.action as modelling functions take it (na.fail, the default, or
# na.omit / na.exclude, which leave out the rows holding NA, NaN or an
# infinity), or na.rm = TRUE / FALSE as before.
omits_incomplete <- function(na.action, na.rm, call) {
  from_rm <- NULL
  if (!missing(na.rm)) {
    check_flag(na.rm, "na.rm", call)
    from_rm <- na.rm
  }
  if (is.null(na.action)) return(isTRUE(from_rm))
  name <- if (is.character(na.action) && length(na.action) == 1L) na.action else
    if (identical(na.action, stats::na.fail)) "na.fail" else
    if (identical(na.action, stats::na.omit)) "na.omit" else
    if (identical(na.action, stats::na.exclude)) "na.exclude" else ""
  if (!(name %in% c("na.fail", "na.omit", "na.exclude"))) {
    refuse("na.action must be na.fail (refuse incomplete rows) or na.omit (leave them out); the screening needs every value finite",
           "varscreen_argument", call = call)
  }
  omit <- name != "na.fail"
  if (!is.null(from_rm) && from_rm != omit) {
    refuse("na.rm and na.action disagree; give na.action alone", "varscreen_argument", call = call)
  }
  omit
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
           c("clusters_out_of_range", "varscreen_refusal", "varscreen_argument"), call = call,
           code = "clusters_out_of_range")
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

# The library's warnings that report what the user asked for: said as
# messages. Every other warning, a code added later too, is an R warning.
told_codes <- c("constant_variables_dropped", "incomplete_rows_dropped")

# The class of each library warning, under "varscreen_warning"; a code
# not listed gets "varscreen_" and its code.
warning_classes <- c(subsample_drawn = "varscreen_subsample", constant_variables = "varscreen_constant_variables",
                     clusters_not_below_objects = "varscreen_clusters_not_below_objects",
                     fewer_clusters_formed = "varscreen_fewer_clusters_formed",
                     nan_agreements = "varscreen_nan_agreements", all_totals_nan = "varscreen_all_totals_nan",
                     small_largest_gap = "varscreen_small_largest_gap")

warning_class <- function(code) {
  if (code %in% names(warning_classes)) warning_classes[[code]] else paste0("varscreen_", code)
}

signal_warning <- function(class, code, call, message) {
  warning(structure(class = c(class, "varscreen_warning", "warning", "condition"),
                    list(message = message, call = call, code = code)))
}

screen_once <- function(setting, clusters, call, in_sweep) {
  values <- setting$values
  out <- .screen_columns(values, clusters, setting$all_rows, setting$drop_constant, setting$omit,
                         setting$threads, setting$choices)
  if (!is.null(out$refusal)) refuse_screening(out$refusal, setting, call)

  names <- setting$columns[out$variables]
  labels <- out$labels
  dimnames(labels) <- list(setting$rows[out$working_rows], names)
  agreement <- out$agreement
  dimnames(agreement) <- list(names, names)
  topri <- stats::setNames(out$totals, names)
  ranking <- ranking_table(out, names)
  warnings <- data.frame(code = out$warning_codes, message = out$warning_messages, stringsAsFactors = FALSE)
  data <- values[out$working_rows, out$variables, drop = FALSE]
  dimnames(data) <- list(setting$rows[out$working_rows], names)
  # Under scale the variables were clustered standardised over the working
  # rows: the centers are on those values, and predict() standardises new
  # rows with the same means and deviations.
  scaling <- NULL
  clustered <- data
  if (setting$choices$scale) {
    clustered <- .standardise_columns(data)
    dimnames(clustered) <- dimnames(data)
    scaling <- column_scaling(data, clustered)
  }
  copies <- data.frame(variable = setting$columns[out$copies$variable],
                       copy_of = setting$columns[out$copies$copy_of], stringsAsFactors = FALSE)
  warnings <- r_warning_texts(warnings, out$warning_facts, setting)
  constant_dropped <- setdiff(setting$columns, c(names, copies$variable))
  if (length(constant_dropped) > 0L) {
    message(prefix(in_sweep, clusters), "varscreen: left out the constant ",
            if (length(constant_dropped) == 1L) "variable " else "variables ", quoted_list(constant_dropped))
  }
  for (w in which(!(warnings$code %in% told_codes))) {
    signal_warning(warning_class(warnings$code[w]), warnings$code[w], call,
                   paste0(prefix(in_sweep, clusters), warnings$message[w]))
  }

  structure(list(
    call = call,
    k = out$clusters,
    ranking = ranking,
    selected = names[out$chance$selected],
    gap_cut = names[out$kept],
    chance_level = length(out$chance$z) > 0L,
    level = out$chance$level,
    permutations = out$chance$permutations,
    stability = if (out$stability$resamples > 0L) {
      list(resamples = out$stability$resamples, objects = out$stability$objects)
    },
    copies = copies,
    scaling = scaling,
    topri = topri,
    largest_gap = out$largest_drop,
    agreement = agreement,
    labels = labels,
    centers = cluster_centers(clustered, labels, out$clusters),
    working_rows = out$working_rows,
    rows = nrow(values),
    subsampled = "subsample_drawn" %in% warnings$code,
    rows_dropped = setting$rows_dropped,
    variables_dropped = c(setting$non_numeric_dropped, constant_dropped, copies$variable),
    data = data,
    warnings = warnings
  ), class = "varscreen")
}

# The ranking table, one row per variable in rank order: the total, its
# chance level, the selection beyond chance, the largest gap's cut, the
# stability when it was measured, and why a total is NaN.
ranking_table <- function(out, names) {
  order <- out$ranking
  p <- length(order)
  measured <- out$chance
  chance <- function(values) if (length(values) == 0L) rep(NA_real_, p) else values[order]
  ranking <- data.frame(rank = seq_len(p), variable = names[order], column = out$variables[order],
                        topri = out$ranked_totals, z = chance(measured$z), p.value = chance(measured$p_values),
                        p.adjusted = chance(measured$p_adjusted), selected = order %in% measured$selected,
                        above_gap = seq_len(p) <= length(out$kept), chance_mean = chance(measured$mean),
                        chance_sd = chance(measured$sd), stringsAsFactors = FALSE)
  stability <- out$stability
  if (stability$resamples > 0L) {
    ranking$selection_frequency <- stability$selected_fraction[order]
    ranking$median_rank <- stability$median_rank[order]
    ranking$rank_low <- as.integer(stability$rank_low[order])
    ranking$rank_high <- as.integer(stability$rank_high[order])
  }
  ranking$why <- nan_total_reasons(out, names)[order]
  ranking
}

# Why each NaN total is NaN, by screened position (NA for a total that is
# a number): a total is NaN when an agreement of it is 0/0.
nan_total_reasons <- function(out, names) {
  vapply(seq_along(out$totals), function(k) {
    if (!is.nan(out$totals[k])) return(NA_character_)
    with <- which(is.nan(out$agreement[k, ]) & seq_along(names) != k)
    if (length(with) == 0L) return("no total: it is NaN")
    sprintf("no total: its agreement with %s is 0/0, as both partitions put every object in one cluster (or every object alone)",
            quoted_list(names[with], 10L))
  }, character(1L))
}

# The mean and standard deviation each column was standardised with, by
# the library's formula over the working objects (R's sum may round them
# differently in the last bits, which only matters for new rows that fall
# on a tie); a column the library left as it is (constant) gets mean 0
# and deviation 1.
column_scaling <- function(data, clustered) {
  centers <- numeric(ncol(data))
  scales <- numeric(ncol(data))
  for (j in seq_len(ncol(data))) {
    if (identical(data[, j], clustered[, j])) {
      centers[j] <- 0
      scales[j] <- 1
    } else {
      n <- nrow(data)
      m <- sum(data[, j]) / n
      centers[j] <- m
      scales[j] <- sqrt(sum((data[, j] - m)^2) / (n - 1L))
    }
  }
  list(center = stats::setNames(centers, colnames(data)), scale = stats::setNames(scales, colnames(data)))
}

# Each variable's final centroids: the mean of the working objects in
# each of its clusters (NaN for a cluster it did not form), k by p.
cluster_centers <- function(data, labels, k) {
  centers <- matrix(NaN, nrow = k, ncol = ncol(data), dimnames = list(seq_len(k), colnames(data)))
  for (j in seq_len(ncol(data))) {
    sums <- rowsum(data[, j], labels[, j], reorder = TRUE)
    counts <- tabulate(labels[, j], nbins = k)
    at <- as.integer(rownames(sums))
    centers[at, j] <- sums[, 1L] / counts[at]
  }
  centers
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
      copies_grouped = sprintf("%s left out as copies (|correlation| at least 1 - copy_tolerance on the working objects): %s; group_copies = FALSE screens them",
                               if (length(columns) == 1L) "this variable is" else "these variables are",
                               paste0("'", columns, "' of '", setting$columns[facts$partners[[w]]], "'",
                                      collapse = ", ")),
      nothing_beyond_chance = paste0(
        sprintf("no variable agrees with the others beyond chance (adjusted p-value below %s); nothing is selected",
                format(facts$level[w])),
        if (length(columns) > 0L) sprintf(", although the largest gap puts %s above it (gap_cut())",
                                          quoted_list(columns)) else ""),
      identical_partitions = sprintf(
        "%s group the objects identically though their values are not copies: each counts the other's agreement of 1 in full",
        paste0("'", columns, "' & '", setting$columns[facts$partners[[w]]], "'", collapse = ", ")),
      small_values = sprintf(
        "%s: the values span so little that the relocation's fixed margin (1.0e-8 on squared distances) is not small beside them, so the margin, not the data, decided the clusters; scale = TRUE removes it",
        quoted_list(columns)),
      margin_decided_objects = sprintf(
        "%s: %d %s nearer another cluster's mean than their own by at most the relocation's fixed margin (1.0e-8 on squared distances): the margin, not the data, placed them (%s)",
        quoted_list(columns), length(facts$rows[[w]]), if (length(facts$rows[[w]]) == 1L) "object is" else "objects are",
        quoted_list(setting$rows[facts$rows[[w]]])),
      large_values = sprintf(
        "%s: the values are so large that squared distances overflow, so the comparisons that place the objects no longer see the data; scale = TRUE removes it",
        quoted_list(columns)),
      chance_level_approximate = sprintf(
        "the permutation budget allowed %d shuffles a variable: the p-value of %s is no smaller than 1/%d unless Cantelli's bound gives less; still valid, but coarser than the permutations asked would make it",
        as.integer(facts$drawn[w]), quoted_list(columns), as.integer(facts$drawn[w]) + 1L),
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
    message <- sprintf("row %d ('%s'), column %d ('%s') holds %s; every value must be finite, or na.action = na.omit leaves such rows out",
                       i, setting$rows[i], j, setting$columns[j], value_text(setting$values[i, j]))
  } else if (refusal$code == "too_large" && setting$all_rows) {
    message <- paste0(message, " (working_objects = \"all\"; working_objects = \"method\" clusters a fixed draw of 100)")
  }
  refuse(message, c(refusal$code, "varscreen_refusal"), call = call, code = refusal$code,
         row = refusal$row, column = refusal$column)
}
