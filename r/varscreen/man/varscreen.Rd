\name{varscreen}
\alias{varscreen}
\alias{varscreen-package}
\alias{varscreen.default}
\alias{varscreen.formula}
\title{Screen the variables of a data set before a cluster analysis}
\description{
  Clusters the rows (objects) on each variable alone into \code{k} clusters
  (Ward's agglomeration gives the starting centroids, a k-means relocation
  refines them), compares the partitions of every pair of variables with
  the adjusted Rand index, sums each variable's agreements into its total
  (TOPRI), ranks the variables by total and cuts the ranking at the largest
  drop between consecutive totals. Variables that share a cluster structure
  agree with each other and come first; noise variables agree with nothing
  and come last. Each total is compared with its chance level (the totals
  the variable's labels give when permuted over the objects), and the
  headline selection is the variables above the largest gap whose
  adjusted p-value is below \code{level}: when none qualifies, nothing is
  selected and a warning says so.
}
\usage{
varscreen(x, ...)

\method{varscreen}{default}(x, k = 3L, na.action = NULL,
          drop_non_numeric = FALSE, drop_constant = TRUE,
          working_objects = c("all", "method"), threads = 1L,
          keep = FALSE, group_copies = TRUE, copy_tolerance = 1e-4,
          scale = FALSE, chance_level = TRUE, level = 0.05, seed = 0,
          stability = "auto", na.rm, ...)

\method{varscreen}{formula}(x, data, k = 3L, ...)
}
\arguments{
  \item{x}{a numeric matrix (rows are objects, columns variables), a
    data.frame, a numeric vector (one variable) or a one-sided formula
    such as \code{~ a + b + c} (\code{~ .} takes every numeric column of
    \code{data}). A double matrix is read where it lies, without a copy; an
    integer matrix and a data.frame's numeric columns are read as doubles.
    Row and column names are kept; column names must differ.}
  \item{k}{the number of clusters, from 1 to 20; several numbers (such as
    \code{2:8}) give a sweep: one screening per number.}
  \item{data}{for the formula: the data.frame its variables are read
    from.}
  \item{na.action}{what to do with the rows holding \code{NA}, \code{NaN}
    or an infinite value: \code{na.fail} (or \code{NULL}, the default)
    refuses them with an error naming the first such row and its column;
    \code{na.omit} (or \code{na.exclude}, or their names) leaves them out,
    with a message, and records them in \code{$rows_dropped}.}
  \item{na.rm}{the older spelling: \code{TRUE} is \code{na.action =
    na.omit}, \code{FALSE} is \code{na.fail}.}
  \item{drop_non_numeric}{\code{FALSE}: a column of a data.frame that is
    not numeric (a factor, characters, logicals) is an error naming it.
    \code{TRUE}: such columns are left out, with a message. A column
    holding only missing values is refused as such.}
  \item{drop_constant}{leave out the variables that are constant on the
    working objects (with a message), the default. \code{FALSE} keeps
    them: such a variable puts every
    object in one cluster: its agreement with every other variable is 0,
    and 0/0 (\code{NaN}) with another constant one, which makes both their
    totals \code{NaN}; a variable with a \code{NaN} total is never
    selected, and \code{ranking$why} says why.}
  \item{group_copies}{leave out the variables whose values on the working
    objects are an affine function of an earlier one's, within the
    rounding of recorded digits (a length in cm, in inches and in mm): the
    first of each group is screened, the others are listed in
    \code{$copies} with a warning of class
    \code{"varscreen_copies_grouped"}. \code{FALSE} screens every copy,
    and each copy doubles its partner's weight in every total.}
  \item{copy_tolerance}{two variables are copies when their Pearson
    correlation on the working objects has \eqn{|r| \ge 1 -}
    \code{copy_tolerance}; from 0 up to 1.}
  \item{scale}{standardise each variable over the working objects (mean
    0, sample standard deviation 1) before it is clustered, so that the
    clusterings do not depend on the units. \code{$centers} are then on
    the standardised values, and \code{predict} standardises new rows with
    the same means and deviations (\code{$scaling}).}
  \item{chance_level}{compare each total with its chance level and select
    beyond chance. \code{FALSE}: no p-values, and nothing is selected;
    \code{gap_cut(fit)} stays.}
  \item{level}{the false-discovery rate of the selection beyond chance
    (Benjamini and Yekutieli's adjustment); between 0 and 1.}
  \item{seed}{the seed of the permutations and of the stability's random
    halves, a whole number: the same seed gives the same bits.}
  \item{stability}{how stable the ranking and the selection are over
    random halves of the working objects. \code{"auto"}: for one
    \code{k}, 100 halves when objects \eqn{\times}{x} variables\eqn{^2}
    \eqn{\times}{x} 100 stays within 5.0e7, else none; none in a sweep.
    \code{TRUE} is 100 halves, \code{FALSE} or 0 none, a whole number that
    many.}
  \item{working_objects}{\code{"all"}: every row is clustered (up to the
    library's limit). \code{"method"}: the method's own rule, all rows of
    a data set of up to 500 rows, otherwise a fixed draw of 100 (the same
    rows on every run), with a warning of class
    \code{"varscreen_subsample"} when the draw is taken.}
  \item{threads}{threads to work on; 0 is one per core. The results have
    the same bits on any number.}
  \item{keep}{for a sweep: keep every fit whole, with its agreement
    matrix and its copy of the data. By default the fits of a sweep keep
    neither (at 2000 variables each matrix takes 32 MB).}
  \item{...}{the arguments above, passed on.}
}
\details{
  The screening is compiled C++; the package needs nothing but Rcpp. The
  results do not depend on the number of threads, and the same values
  give the same results, bit for bit, on every run.

  An interrupt (Ctrl-C, Esc) stops a long screening.

  Every refusal is an error of class \code{"varscreen_error"}: a refusal
  of the library is also of class \code{"varscreen_refusal"} and of the
  refusal's code (\code{"non_finite_value"}, \code{"too_few_objects"},
  \code{"clusters_out_of_range"}, \code{"empty_input"},
  \code{"too_large"}, ...); a bad argument is of class
  \code{"varscreen_argument"}; data that cannot be screened are of class
  \code{"varscreen_non_numeric"}, \code{"varscreen_all_missing"} (a column
  without a value) or \code{"varscreen_duplicate_names"}.

  Degenerate data give a result and R warnings, each a condition of class
  \code{"varscreen_warning"} and of a class for its kind, so that
  \code{withCallingHandlers} or \code{tryCatch} can tell them apart:
  \code{"varscreen_constant_variables"},
  \code{"varscreen_fewer_clusters_formed"},
  \code{"varscreen_clusters_not_below_objects"} (as many clusters as
  working objects or more), \code{"varscreen_nan_agreements"} (0/0),
  \code{"varscreen_all_totals_nan"}, \code{"varscreen_small_largest_gap"}
  (a largest drop below 1.0e-4),
  \code{"varscreen_nothing_beyond_chance"} (no variable agrees with the
  others beyond chance: nothing is selected),
  \code{"varscreen_chance_level_approximate"},
  \code{"varscreen_chance_level_not_computed"},
  \code{"varscreen_copies_grouped"}, \code{"varscreen_identical_partitions"},
  \code{"varscreen_small_values"}, \code{"varscreen_margin_decided_objects"},
  \code{"varscreen_large_values"}, \code{"varscreen_subsample"} (the
  method's draw of 100) and \code{"varscreen_single_variable"} (one
  variable alone: nothing to compare it with). A warning added to the
  library later gets the class \code{"varscreen_"} followed by its code.
  The fit keeps every warning in \code{$warnings}; the leaving out of what
  was asked to be left out is said by a message.

  TOPRI (the total of the pairwise Rand indices) of a variable is the sum
  of the adjusted Rand indices (Hubert and Arabie, 1985) between its
  partition and the partition of every other variable. The partitions are
  found by Ward's method (Ward, 1963) followed by a k-means relocation.
}
\references{
  Hubert, L. and Arabie, P. (1985). Comparing partitions. \emph{Journal of
  Classification}, 2, 193--218. \doi{10.1007/BF01908075}

  Ward, J. H. (1963). Hierarchical grouping to optimize an objective
  function. \emph{Journal of the American Statistical Association}, 58,
  236--244. \doi{10.1080/01621459.1963.10500845}
}
\value{
  For one \code{k}, an object of class \code{"varscreen"}, a list with
  \item{ranking}{a data.frame, best first: \code{rank}, \code{variable}
    (name), \code{column} (in \code{x}), \code{topri} (the total),
    \code{z} (the total's distance from its chance mean in chance standard
    deviations), \code{p.value} (one-sided, by permutation),
    \code{p.adjusted} (Benjamini and Yekutieli), \code{selected} (beyond
    chance, the headline), \code{above_gap} (above the largest gap: the
    method's cut), \code{chance_mean} and \code{chance_sd} (the total's
    mean and standard deviation under permutation), \code{why} (why a
    total is \code{NaN}, else \code{NA}); with stability measured also
    \code{selection_frequency} (the fraction of halves selecting the
    variable), \code{median_rank}, \code{rank_low} and \code{rank_high}
    (a 90\% interval of its rank).}
  \item{selected}{the names of the variables selected beyond chance, best
    first (also \code{\link{selected}(fit)}); empty when none is.}
  \item{gap_cut}{the names of the variables above the largest gap, the
    method's cut (also \code{\link{gap_cut}(fit)}).}
  \item{level, permutations, stability}{the level of the selection, the
    most permutations drawn for a variable, and \code{NULL} or the number
    of random halves (\code{resamples}) and their working objects
    (\code{objects}).}
  \item{copies}{a data.frame of the variables left out as copies
    (\code{variable}) and the variable each copies (\code{copy_of}).}
  \item{scaling}{with \code{scale = TRUE}, the \code{center} and
    \code{scale} of each variable; else \code{NULL}.}
  \item{topri}{the totals, named, in the order of the columns.}
  \item{largest_gap}{the largest drop between consecutive totals.}
  \item{agreement}{the adjusted Rand index of every pair of variables, a
    symmetric matrix with dimnames; \code{NA} on the diagonal, \code{NaN}
    for 0/0.}
  \item{labels}{the cluster (1 to \code{k}) of each working object on each
    variable: working rows by variables, with the row names of \code{x}
    (also \code{fitted(fit)}).}
  \item{centers}{each variable's final centroids: the mean of its working
    objects in each of its clusters, \code{k} by variables (\code{NaN} for
    a cluster a variable did not form); \code{predict} uses them.}
  \item{working_rows}{the rows of \code{x} clustered.}
  \item{k, rows, subsampled, rows_dropped, variables_dropped}{the number
    of clusters, the rows of \code{x}, whether the fixed draw of 100 was
    made, the rows left out by \code{na.action}, the columns left out.}
  \item{data}{the values of the working objects on the screened variables
    (for \code{plot(fit, "clusters")}).}
  \item{warnings}{a data.frame of \code{code} and \code{message}.}
  \item{call}{the call.}

  For several \code{k}, an object of class \code{"varscreen_sweep"} (see
  \code{\link{print.varscreen_sweep}}): a list of \code{fits} (one per
  \code{k}, named by it; \code{sweep[[k]]} gives one), \code{kept} (a
  logical matrix of the selection beyond chance, variables by \code{k}),
  \code{strength} (the largest \eqn{z} per \code{k}), \code{largest_gap}
  (per \code{k}), \code{k}, \code{keep} and \code{call}.
}
\seealso{
  \code{\link{print.varscreen}}, \code{\link{summary.varscreen}},
  \code{\link{plot.varscreen}}, \code{\link{selected}}, \code{\link{gap_cut}},
  \code{\link{predict.varscreen}}, \code{\link{print.varscreen_sweep}},
  \code{\link{tidy.varscreen}}; \code{vignette("varscreen")}.
}
\examples{
fit <- varscreen(iris[1:4], k = 3)
fit
summary(fit)
selected(fit)
gap_cut(fit)
head(fitted(fit))
fit$ranking
round(fit$agreement, 3)

# A data.frame with a factor column.
fit <- varscreen(iris, k = 3, drop_non_numeric = TRUE)

# A length in cm and in mm: the copy is left out.
lengths <- data.frame(iris[1:4], Petal.Length.mm = iris$Petal.Length * 10)
varscreen(lengths, k = 3)$copies

# Which variables each number of clusters selects beyond chance.
varscreen(iris[1:4], k = 2:8)

# Refusals are conditions.
holes <- iris[1:4]
holes[7, 2] <- NA
tryCatch(varscreen(holes), non_finite_value = function(e) conditionMessage(e))
fit <- varscreen(holes, na.action = na.omit)

# The formula: named columns, or every numeric one.
varscreen(~ Petal.Length + Petal.Width + Sepal.Width, data = iris)
varscreen(~ ., data = iris)

# Warnings are classed conditions.
withCallingHandlers(
  varscreen(data.frame(a = rep(1, 10), b = 1:10, c = sin(1:10)), k = 2, drop_constant = FALSE),
  varscreen_constant_variables = function(w) {
    message("constant: ", conditionMessage(w))
    invokeRestart("muffleWarning")
  })
}
\keyword{cluster}
\keyword{multivariate}
