\name{tidy.varscreen}
\alias{tidy.varscreen}
\alias{glance.varscreen}
\alias{augment.varscreen}
\title{A screening in tidy tables}
\description{
  Methods for the generics \code{tidy}, \code{glance} and \code{augment}
  of the generics package (which broom uses), available when that package
  is installed. \code{tidy} gives the ranking table, one row per variable;
  \code{glance} one row for the fit (\code{k}, \code{variables},
  \code{selected} (how many beyond chance), \code{level}, \code{gap_cut}
  (how many above the largest gap), \code{largest_gap}, \code{rows}, \code{rows_clustered},
  \code{subsampled}, \code{warnings}); \code{augment} the data with each
  variable's cluster beside it, as a factor column
  \code{.cluster_<variable>}.
}
\usage{
\method{tidy}{varscreen}(x, ...)
\method{glance}{varscreen}(x, ...)
\method{augment}{varscreen}(x, data = NULL, newdata = NULL, ...)
}
\arguments{
  \item{x}{a result of \code{\link{varscreen}}.}
  \item{data}{the working rows to put the clusters beside (by default the
    fit's own copy of them).}
  \item{newdata}{other rows, assigned by \code{\link{predict.varscreen}}.}
  \item{...}{not used.}
}
\value{A data.frame.}
\examples{
if (requireNamespace("generics", quietly = TRUE)) {
  fit <- varscreen(iris[1:4], k = 3)
  generics::tidy(fit)
  generics::glance(fit)
  head(generics::augment(fit))
}
}
