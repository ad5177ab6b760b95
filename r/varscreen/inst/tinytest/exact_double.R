# Whether a decimal text (as JSON writes a double) reads as exactly the
# double `x`, that is, whether x is the double nearest to its value. R's
# own reading of decimals is not promised to give the nearest double, so
# the test does the arithmetic on decimal digits: x's exact expansion
# (which C's printf gives in full), the text's, and half the spacing of
# the doubles around x.

int_places <- 30L
fraction_places <- 1100L

# Digit vector of |value|, places 10^(int_places - 1) down to
# 10^-fraction_places.
decimal_digits <- function(text) {
  text <- sub("^[-+]", "", text)
  exponent <- 0L
  if (grepl("[eE]", text)) {
    exponent <- as.integer(sub("^.*[eE]", "", text))
    text <- sub("[eE].*$", "", text)
  }
  parts <- strsplit(text, ".", fixed = TRUE)[[1L]]
  whole <- parts[1L]
  fraction <- if (length(parts) > 1L) parts[2L] else ""
  digits <- as.integer(strsplit(paste0(whole, fraction), "")[[1L]])
  # Digit i has place 10^(nchar(whole) + exponent - i).
  index <- int_places - (nchar(whole) + exponent) + seq_along(digits)
  out <- integer(int_places + fraction_places)
  stopifnot(all(index >= 1L | digits == 0L), all(index <= length(out) | digits == 0L))
  keep <- index >= 1L & index <= length(out)
  out[index[keep]] <- digits[keep]
  out
}

double_digits <- function(x) decimal_digits(sprintf(paste0("%.", fraction_places, "f"), abs(x)))

compare_digits <- function(a, b) {
  differ <- which(a != b)
  if (length(differ) == 0L) 0L else if (a[differ[1L]] > b[differ[1L]]) 1L else -1L
}

subtract_digits <- function(a, b) {  # a >= b
  d <- a - b
  for (i in rev(seq_along(d))) {
    if (d[i] < 0L) {
      d[i] <- d[i] + 10L
      d[i - 1L] <- d[i - 1L] - 1L
    }
  }
  d
}

reads_as <- function(text, x) {
  if (identical(text, "null")) return(is.nan(x))
  if (!is.finite(x)) return(FALSE)
  negative <- startsWith(text, "-")
  s <- decimal_digits(text)
  if (x == 0) return(all(s == 0L))
  if (negative != (x < 0)) return(FALSE)
  stopifnot(abs(x) > 2^-900)  # every expansion fits the places above
  e <- floor(log2(abs(x)))
  while (2^e > abs(x)) e <- e - 1
  while (2^(e + 1) <= abs(x)) e <- e + 1
  half <- 2^(e - 53)  # half the spacing of the doubles at x
  d <- double_digits(x)
  above <- compare_digits(s, d) >= 0L
  distance <- if (above) subtract_digits(s, d) else subtract_digits(d, s)
  # Below a power of two the doubles are twice as dense.
  limit <- double_digits(if (!above && abs(x) == 2^e) half / 2 else half)
  side <- compare_digits(distance, limit)
  if (side < 0L) return(TRUE)
  if (side > 0L) return(FALSE)
  (abs(x) / (2 * half)) %% 2 == 0  # a tie goes to the even significand
}
