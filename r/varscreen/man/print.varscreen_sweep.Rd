\name{print.varscreen_sweep}
\alias{print.varscreen_sweep}
\alias{summary.varscreen_sweep}
\alias{print.summary.varscreen_sweep}
\alias{plot.varscreen_sweep}
\alias{as.data.frame.varscreen_sweep}
\alias{[[.varscreen_sweep}
\title{A screening at several numbers of clusters}
\description{
  \code{varscreen(x, k = 2:8)} screens at each \code{k}. \code{print}
  shows which variables each \code{k} selects beyond chance (\code{*}),
  how many, the strength of its structure (the largest \eqn{z}) and the
  largest gap; \code{summary} gives one row per \code{k} and the selected
  variables of each; \code{plot} draws the number of variables selected
  and the largest \eqn{z} against \code{k}; \code{as.data.frame} gives the rankings of every \code{k} in
  one table; \code{sweep[[k]]} is the fit for \code{k} clusters (the number
  of clusters, not a position).
}
\usage{
\method{print}{varscreen_sweep}(x, ...)
\method{summary}{varscreen_sweep}(object, ...)
\method{print}{summary.varscreen_sweep}(x, ...)
\method{plot}{varscreen_sweep}(x, ...)
\method{as.data.frame}{varscreen_sweep}(x, row.names = NULL, optional = FALSE, ...)
\method{[[}{varscreen_sweep}(x, i, ...)
}
\arguments{
  \item{x, object}{a sweep, the result of \code{\link{varscreen}} with
    several \code{k}, or its summary.}
  \item{i}{a number of clusters of the sweep, or the name of a
    component.}
  \item{row.names, optional}{as for \code{\link{as.data.frame}}.}
  \item{...}{for \code{plot}, passed on to \code{plot} (\code{col},
    \code{main}, ...); otherwise not used.}
}
\details{
  Unless \code{varscreen(..., keep = TRUE)}, the fits of a sweep keep
  neither their agreement matrix nor a copy of the data: their ranking,
  totals, cut, labels and centroids are there, and \code{plot(fit,
  "agreement")} and \code{plot(fit, "clusters")} need \code{keep = TRUE}.

  Stability is measured in a sweep only when \code{stability} gives a
  number of halves (or \code{TRUE}).

  Choosing the \code{k} with the strongest structure (the largest
  \eqn{z}) is itself a choice among several tests: each \code{k}'s
  p-values hold for that \code{k} alone, and the best of several looks
  better than any one of them would by chance. Read the sweep as a guide
  to the \code{k}s at which the same variables stand out, not as a test of
  which \code{k} is right; a selection that appears at one \code{k} only is
  weak evidence.
}
\value{
  \code{summary} gives an object of class \code{"summary.varscreen_sweep"}
  with \code{table} (a data.frame of \code{k}, \code{selected} (how many
  beyond chance), \code{strength} (the largest \eqn{z}), \code{gap_cut}
  (how many above the largest gap), \code{largest_gap},
  \code{rows_clustered}, \code{warnings}) and \code{selected} (the
  selected variables of each \code{k}).
  \code{as.data.frame} gives \code{k} and the columns of each ranking.
}
\examples{
sweep <- varscreen(iris[1:4], k = 2:6)
sweep
summary(sweep)
plot(sweep)
sweep[[3]]
head(as.data.frame(sweep))
}
