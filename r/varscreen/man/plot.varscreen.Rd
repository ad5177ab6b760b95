\name{plot.varscreen}
\alias{plot.varscreen}
\title{Plots of a screening}
\description{
  Base graphics of a screening: \code{"ranking"}, the totals (TOPRI) as
  bars in rank order, the variables selected beyond chance coloured, each
  total's chance band (its mean under permutation plus and minus 2
  standard deviations) in translucent grey, and the largest gap's cut
  dashed; the title says when nothing is selected beyond chance;
  \code{"agreement"}, the adjusted Rand index of every pair of variables in
  rank order as a heat map (blue below 0, red above; the diagonal blank,
  \code{NaN} hatched grey); \code{"clusters"}, the working objects of each
  variable along its range, coloured by the cluster that variable alone
  puts them in. Of more than 40 variables, \code{"ranking"} draws the
  profile of every total with the selected variables named, and the other
  two show the leading variables (those above the largest gap and the
  next, 20 to 40).
}
\usage{
\method{plot}{varscreen}(x, which = c("ranking", "agreement", "clusters"), ...)
}
\arguments{
  \item{x}{a result of \code{\link{varscreen}}.}
  \item{which}{the plots, by name or number (\code{1:3} draws all three).}
  \item{...}{passed on to \code{barplot}, \code{image} or \code{plot},
    where they replace the package's choice: \code{col} (the bars'
    colours, the heat map's palette or the clusters' colours),
    \code{main}, \code{xlab} and so on.}
}
\value{\code{x}, invisibly.}
\examples{
fit <- varscreen(iris[1:4], k = 3)
plot(fit)
plot(fit, "agreement")
plot(fit, "clusters")
plot(fit, "agreement", col = heat.colors(10))
}
