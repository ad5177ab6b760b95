\name{varscreen}
\alias{varscreen}
\alias{varscreen-package}
\title{Screen the variables of a data set before a cluster analysis}
\description{
  Clusters the rows (objects) on each variable alone into \code{k} clusters
  (Ward's agglomeration gives the starting centroids, a k-means relocation
  refines them), compares the partitions of every pair of variables with
  the adjusted Rand index, sums each variable's agreements into its total
  (TOPRI), ranks the variables by total and cuts the ranking at the largest
  drop between consecutive totals. Variables that share a cluster structure
  agree with each other and come first; noise variables agree with nothing
  and come last.
}
\usage{
varscreen(x, k = 3L, na.rm = FALSE, drop_non_numeric = FALSE,
          drop_constant = FALSE, working_objects = c("method", "all"),
          threads = 1L)
}
\arguments{
  \item{x}{a numeric matrix (rows are objects, columns variables) or a
    data.frame. A double matrix is read where it lies, without a copy; an
    integer matrix and a data.frame's numeric columns are read as doubles.
    Row and column names are kept.}
  \item{k}{the number of clusters, from 1 to 20; several numbers (such as
    \code{2:8}) give a sweep: one screening per number.}
  \item{na.rm}{\code{FALSE}: \code{NA}, \code{NaN} and infinite values are
    an error that names the first row holding one and its column.
    \code{TRUE}: such rows are left out, with a message.}
  \item{drop_non_numeric}{\code{FALSE}: a column of a data.frame that is
    not numeric (a factor, characters, logicals) is an error naming it.
    \code{TRUE}: such columns are left out, with a message.}
  \item{drop_constant}{leave out the variables that are constant on the
    working objects (with a message). Kept, such a variable puts every
    object in one cluster: its agreement with every other variable is 0,
    and 0/0 (\code{NaN}) with another constant one, which makes both their
    totals \code{NaN}.}
  \item{working_objects}{\code{"method"}: all rows of a data set of up to
    500 rows, otherwise a fixed draw of 100 (the same rows on every run).
    \code{"all"}: every row, up to the library's limit.}
  \item{threads}{threads to work on; 0 is one per core. The results have
    the same bits on any number.}
}
\details{
  The compiled screening library gives the same results, bit for bit, as
  the \code{varscreen} and \code{varscreen-explain} programs on the same
  values: the same working objects, labels, agreements, totals, ranking and
  cut. (Values read by R from text, for example with \code{read.table},
  are not promised to be the doubles those programs read.)

  An interrupt (Ctrl-C, Esc) stops a long screening.

  Every refusal is an error of class \code{"varscreen_refusal"} and of the
  refusal's code (\code{"non_finite_value"}, \code{"too_few_objects"},
  \code{"clusters_out_of_range"}, \code{"empty_input"},
  \code{"too_large"}, ...); bad arguments are errors of class
  \code{"varscreen_argument"}, non-numeric data of class
  \code{"varscreen_non_numeric"}; all are of class \code{"varscreen_error"}.

  Degenerate data give a result and R warnings: constant variables,
  variables that formed fewer clusters than asked, as many clusters as
  working objects or more, agreements that are 0/0, every total
  \code{NaN}, a largest drop below 1.0e-4. The fit keeps them all in
  \code{$warnings}.
}
\value{
  For one \code{k}, an object of class \code{"varscreen"}, a list with
  \item{ranking}{a data.frame, best first: \code{rank}, \code{variable}
    (name), \code{column} (in \code{x}), \code{topri} (the total) and
    \code{kept} (above the cut).}
  \item{selected}{the names of the kept variables, best first (also
    \code{\link{selected}(fit)}).}
  \item{topri}{the totals, named, in the order of the columns.}
  \item{largest_gap}{the largest drop between consecutive totals.}
  \item{agreement}{the adjusted Rand index of every pair of variables, a
    symmetric matrix with dimnames; \code{NA} on the diagonal, \code{NaN}
    for 0/0.}
  \item{labels}{the cluster (1 to \code{k}) of each working object on each
    variable: working rows by variables, with the row names of \code{x}
    (also \code{fitted(fit)}).}
  \item{working_rows}{the rows of \code{x} clustered.}
  \item{k, rows, subsampled, rows_dropped, variables_dropped}{the number
    of clusters, the rows of \code{x}, whether the fixed draw of 100 was
    made, the rows left out by \code{na.rm}, the columns left out.}
  \item{data}{the values of the working objects on the screened variables
    (for \code{plot(fit, "clusters")}).}
  \item{warnings}{a data.frame of \code{code} and \code{message}.}
  \item{call}{the call.}

  For several \code{k}, an object of class \code{"varscreen_sweep"}: a
  list of \code{fits} (one per \code{k}, named by it), \code{kept} (a
  logical matrix, variables by \code{k}), \code{largest_gap} (per
  \code{k}), \code{k} and \code{call}.
}
\seealso{
  \code{\link{print.varscreen}}, \code{\link{summary.varscreen}},
  \code{\link{plot.varscreen}}, \code{\link{selected}}.
}
\examples{
fit <- varscreen(iris[1:4], k = 3)
fit
summary(fit)
selected(fit)
head(fitted(fit))
fit$ranking
round(fit$agreement, 3)

# A data.frame with a factor column.
fit <- varscreen(iris, k = 3, drop_non_numeric = TRUE)

# Which variables each number of clusters keeps.
varscreen(iris[1:4], k = 2:8)

# Refusals are conditions.
holes <- iris[1:4]
holes[7, 2] <- NA
tryCatch(varscreen(holes), non_finite_value = function(e) conditionMessage(e))
fit <- varscreen(holes, na.rm = TRUE)
}
\keyword{cluster}
\keyword{multivariate}
