\name{print.varscreen}
\alias{print.varscreen}
\alias{summary.varscreen}
\alias{print.summary.varscreen}
\alias{print.varscreen_sweep}
\alias{summary.varscreen_sweep}
\title{The ranking, the cut and the facts of a screening}
\description{
  \code{print} shows the ranking: rank, variable, total (TOPRI) and a
  \code{*} for each kept variable, with the largest gap drawn as a line
  under the last kept one. \code{summary} gives the kept set, the largest
  gap, the pairs whose agreement is 0/0 (\code{NaN}), the rows clustered
  and left out, and the warnings. A sweep prints which variables each
  \code{k} keeps and the largest gap of each.
}
\usage{
\method{print}{varscreen}(x, ...)
\method{summary}{varscreen}(object, ...)
\method{print}{summary.varscreen}(x, ...)
\method{print}{varscreen_sweep}(x, ...)
\method{summary}{varscreen_sweep}(object, ...)
}
\arguments{
  \item{x, object}{a result of \code{\link{varscreen}}, or its summary.}
  \item{...}{not used.}
}
\value{
  \code{print} returns \code{x} invisibly. \code{summary} returns an object
  of class \code{"summary.varscreen"}: a list with \code{k},
  \code{variables}, \code{selected}, \code{largest_gap}, \code{nan_pairs}
  (a data.frame of \code{first} and \code{second}), \code{rows},
  \code{rows_clustered}, \code{subsampled}, \code{rows_dropped},
  \code{variables_dropped} and \code{warnings}; for a sweep, a list of
  these, one per \code{k}.
}
\examples{
fit <- varscreen(iris[1:4], k = 3)
print(fit)
summary(fit)
}
