# Several numbers of clusters at once: one fit per k, which variables each
# k selects beyond chance, and how strong its structure is (the largest z).

# A fit of a sweep without its agreement matrix and copy of the data (kept
# only with keep = TRUE): at 2000 variables each matrix is 32 MB.
lighten <- function(fit) {
  fit$agreement <- NULL
  fit$data <- NULL
  fit
}

new_sweep <- function(fits, k, call, keep) {
  variables <- names(fits[[1L]]$topri)
  kept <- vapply(fits, function(fit) variables %in% fit$selected, logical(length(variables)))
  kept <- matrix(kept, nrow = length(variables), dimnames = list(variables, paste0("k=", k)))
  structure(list(
    call = call,
    k = k,
    fits = fits,
    kept = kept,
    largest_gap = stats::setNames(vapply(fits, function(fit) fit$largest_gap, numeric(1L)), paste0("k=", k)),
    strength = stats::setNames(vapply(fits, strongest_z, numeric(1L)), paste0("k=", k)),
    keep = keep
  ), class = "varscreen_sweep")
}

# The strength of a fit's structure: its largest z (NA without a chance
# level, or when every z is NaN).
strongest_z <- function(fit) {
  z <- fit$ranking$z
  if (all(is.na(z))) NA_real_ else max(z, na.rm = TRUE)
}

# sweep[[3]] is the fit for k = 3 (the k, not the position); a component's
# name gives the component.
`[[.varscreen_sweep` <- function(x, i, ...) {
  if (is.character(i) && length(i) == 1L && i %in% names(unclass(x))) return(unclass(x)[[i]])
  fits <- unclass(x)$fits
  if (length(i) != 1L || !(as.character(i) %in% names(fits))) {
    refuse(sprintf("this sweep has k = %s; [[k]] takes one of them", paste(unclass(x)$k, collapse = ", ")),
           "varscreen_argument", call = sys.call())
  }
  fits[[as.character(i)]]
}

selected.varscreen_sweep <- function(object, ...) lapply(object$fits, selected)

# One row per k: how many variables it selects beyond chance, its largest
# z, the largest gap and its cut, the rows clustered.
summary.varscreen_sweep <- function(object, ...) {
  table <- as_sweep_table(object)
  structure(list(table = table, selected = selected(object), call = object$call), class = "summary.varscreen_sweep")
}

as_sweep_table <- function(object) {
  data.frame(k = object$k, selected = unname(as.integer(colSums(object$kept))), strength = unname(object$strength),
             gap_cut = vapply(object$fits, function(fit) length(fit$gap_cut), integer(1L)),
             largest_gap = unname(object$largest_gap),
             rows_clustered = vapply(object$fits, nobs, integer(1L)),
             warnings = vapply(object$fits, function(fit) nrow(fit$warnings), integer(1L)), row.names = NULL)
}

print.summary.varscreen_sweep <- function(x, ...) {
  cat(sprintf("varscreen sweep over k = %s\n\n", paste(x$table$k, collapse = ", ")))
  print(x$table, row.names = FALSE, digits = 4L)
  cat("\nstrength: the largest z of the k. Picking the k with the strongest structure is itself a choice among",
      "several tests: read it as a guide, not as a test of its own (see the vignette).\n")
  cat("\nSelected beyond chance at each k:\n")
  for (k in names(x$selected)) {
    cat(sprintf("  k = %s: %s\n", k, if (length(x$selected[[k]]) == 0L) "none" else quoted_list(x$selected[[k]], 10L)))
  }
  invisible(x)
}

# The ranking of every k, one row per k and variable.
as.data.frame.varscreen_sweep <- function(x, row.names = NULL, optional = FALSE, ...) {
  out <- do.call(rbind, lapply(x$fits, function(fit) cbind(k = fit$k, fit$ranking)))
  row.names(out) <- if (is.null(row.names)) NULL else row.names
  out
}

# How many variables each k selects beyond chance, and the strength of its
# structure (the largest z) against k.
plot.varscreen_sweep <- function(x, ...) {
  table <- as_sweep_table(x)
  old <- graphics::par(mfrow = c(1L, 2L))
  on.exit(graphics::par(old))
  dots <- list(...)
  draw <- function(y, ylab, main, ylim) {
    arguments <- utils::modifyList(list(x = table$k, y = y, type = "b", pch = 16, xlab = "k (clusters)",
                                        ylab = ylab, main = main, xaxt = "n", ylim = ylim), dots)
    do.call(graphics::plot, arguments)
    graphics::axis(1, at = table$k)
  }
  draw(table$selected, "variables selected", sprintf("Selected beyond chance (of %d)", nrow(x$kept)), c(0, nrow(x$kept)))
  strength <- if (all(is.na(table$strength))) c(0, 1) else range(0, table$strength, na.rm = TRUE)
  draw(table$strength, "largest z", "Strength of the structure", strength)
  invisible(x)
}
