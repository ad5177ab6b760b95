\name{plot.varscreen}
\alias{plot.varscreen}
\title{Plots of a screening}
\description{
  Base graphics of a screening: \code{"ranking"}, the totals (TOPRI) as
  bars in rank order, the kept variables coloured and the cut dashed;
  \code{"agreement"}, the adjusted Rand index of every pair of variables in
  rank order as a heat map (blue below 0, red above; the diagonal blank,
  \code{NaN} hatched grey); \code{"clusters"}, the working objects of each
  variable along its range, coloured by the cluster that variable alone
  puts them in.
}
\usage{
\method{plot}{varscreen}(x, which = c("ranking", "agreement", "clusters"), ...)
}
\arguments{
  \item{x}{a result of \code{\link{varscreen}}.}
  \item{which}{the plot.}
  \item{...}{passed on to \code{barplot}, \code{image} or \code{plot}
    (\code{main}, for example).}
}
\value{\code{x}, invisibly.}
\examples{
fit <- varscreen(iris[1:4], k = 3)
plot(fit)
plot(fit, "agreement")
plot(fit, "clusters")
}
