\name{print.varscreen}
\alias{print.varscreen}
\alias{summary.varscreen}
\alias{print.summary.varscreen}
\alias{as.data.frame.varscreen}
\alias{coef.varscreen}
\title{The ranking, the cut and the facts of a screening}
\description{
  \code{print} shows the ranking: rank, variable, total (TOPRI), its
  \eqn{z}, its adjusted p-value, a \code{*} for each variable selected
  beyond chance and, when measured, its selection frequency over random
  halves, with why beside a \code{NaN} total; the largest gap is drawn as
  a line under the last variable above it (the method's cut). Then the
  headline: the selection beyond chance, or, when none qualifies, that no
  variable agrees with the others beyond chance; the copies left out; and
  the fit's components. Of many variables
  it shows the top \code{n} and the bottom \code{n}, and the ranks around
  the cut, saying how many it leaves out. \code{summary} gives the
  headline, the chance level of the variables above the largest gap, the
  copies left out, the stability measured, the largest gap, the pairs whose agreement is 0/0 (\code{NaN}), the
  rows clustered and left out, and the warnings. \code{as.data.frame}
  gives the ranking table, \code{coef} the totals by variable.
}
\usage{
\method{print}{varscreen}(x, n = 20L, digits = NULL, ...)
\method{summary}{varscreen}(object, ...)
\method{print}{summary.varscreen}(x, ...)
\method{as.data.frame}{varscreen}(x, row.names = NULL, optional = FALSE, ...)
\method{coef}{varscreen}(object, ...)
}
\arguments{
  \item{x, object}{a result of \code{\link{varscreen}}, or its summary.}
  \item{n}{how many of the best and of the worst ranks to show when there
    are more than \code{2 * n + 5} variables.}
  \item{digits}{significant digits of the totals; \code{NULL} shows six
    decimals.}
  \item{row.names, optional}{as for \code{\link{as.data.frame}}.}
  \item{...}{not used.}
}
\value{
  \code{print} returns \code{x} invisibly. \code{summary} returns an object
  of class \code{"summary.varscreen"}: a list with \code{k},
  \code{variables}, \code{selected}, \code{headline}, \code{copies},
  \code{stability}, \code{chance}, \code{largest_gap}, \code{nan_pairs}
  (a data.frame of \code{first} and \code{second}), \code{rows},
  \code{rows_clustered}, \code{subsampled}, \code{rows_dropped},
  \code{variables_dropped} and \code{warnings}. \code{as.data.frame} gives
  the ranking data.frame (see \code{\link{varscreen}}), best first; \code{coef} the named totals in
  the order of the data's columns.
}
\examples{
fit <- varscreen(iris[1:4], k = 3)
print(fit, digits = 3)
summary(fit)
as.data.frame(fit)
coef(fit)
}
