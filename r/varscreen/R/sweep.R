# Several numbers of clusters at once: one fit per k and which variables
# each k keeps.

new_sweep <- function(fits, k, call) {
  variables <- colnames(fits[[1L]]$agreement)
  kept <- vapply(fits, function(fit) variables %in% fit$selected, logical(length(variables)))
  kept <- matrix(kept, nrow = length(variables), dimnames = list(variables, paste0("k=", k)))
  structure(list(
    call = call,
    k = k,
    fits = fits,
    kept = kept,
    largest_gap = stats::setNames(vapply(fits, function(fit) fit$largest_gap, numeric(1L)), paste0("k=", k))
  ), class = "varscreen_sweep")
}

print.varscreen_sweep <- function(x, ...) {
  cat(sprintf("varscreen sweep over k = %s: the variables each k keeps (*)\n\n", paste(x$k, collapse = ", ")))
  # Variables in the order of their best rank over the sweep.
  best <- apply(vapply(x$fits, function(fit) match(rownames(x$kept), fit$ranking$variable),
                       integer(nrow(x$kept))), 1L, min)
  marks <- ifelse(x$kept, "*", "")
  table <- rbind(marks[order(best), , drop = FALSE],
                 "largest gap" = formatC(x$largest_gap, format = "f", digits = 4))
  print(noquote(table), right = TRUE)
  invisible(x)
}

selected.varscreen_sweep <- function(object, ...) lapply(object$fits, selected)

summary.varscreen_sweep <- function(object, ...) lapply(object$fits, summary)
