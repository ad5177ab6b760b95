\name{selected}
\alias{selected}
\alias{selected.varscreen}
\alias{selected.varscreen_sweep}
\alias{fitted.varscreen}
\alias{nobs.varscreen}
\title{The kept variables and the clusters of a screening}
\description{
  \code{selected} gives the names of the variables above the largest gap
  in the totals, best first (for a sweep, a list of them, one per
  \code{k}). \code{fitted} gives the cluster (1 to \code{k}) of every
  working object on every variable: a matrix of working rows by
  variables, with the row names of the data. \code{nobs} is the number of
  working objects.
}
\usage{
selected(object, ...)
\method{selected}{varscreen}(object, ...)
\method{selected}{varscreen_sweep}(object, ...)
\method{fitted}{varscreen}(object, ...)
\method{nobs}{varscreen}(object, ...)
}
\arguments{
  \item{object}{a result of \code{\link{varscreen}}.}
  \item{...}{not used.}
}
\examples{
fit <- varscreen(iris[1:4], k = 3)
selected(fit)
table(fitted(fit)[, "Petal.Length"], iris$Species)
selected(varscreen(iris[1:4], k = 2:4))
}
