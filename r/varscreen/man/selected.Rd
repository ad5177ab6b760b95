\name{selected}
\alias{selected}
\alias{selected.varscreen}
\alias{selected.varscreen_sweep}
\alias{gap_cut}
\alias{gap_cut.varscreen}
\alias{fitted.varscreen}
\alias{nobs.varscreen}
\title{The selected variables and the clusters of a screening}
\description{
  \code{selected} gives the names of the variables selected beyond
  chance, best first: those above the largest gap in the totals whose
  adjusted p-value is below the fit's level (for a sweep, a list of them,
  one per \code{k}). It is empty when no variable agrees with the others
  beyond chance. \code{gap_cut} gives the method's own cut, the variables
  above the largest gap, whatever their chance level. \code{fitted} gives the cluster (1 to \code{k}) of every
  working object on every variable: a matrix of working rows by
  variables, with the row names of the data. \code{nobs} is the number of
  working objects.
}
\usage{
selected(object, ...)
\method{selected}{varscreen}(object, ...)
\method{selected}{varscreen_sweep}(object, ...)
gap_cut(object, ...)
\method{gap_cut}{varscreen}(object, ...)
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
gap_cut(fit)
table(fitted(fit)[, "Petal.Length"], iris$Species)
selected(varscreen(iris[1:4], k = 2:4))
}
