\name{predict.varscreen}
\alias{predict.varscreen}
\title{Put new rows in each variable's clusters}
\description{
  Assigns each row of \code{newdata}, on each variable of the fit, to the
  cluster whose final centroid (\code{fit$centers}) is nearest; a row
  exactly midway between two centroids goes to the lower cluster number,
  and a missing value is left unassigned (\code{NA}). A fit made with
  \code{scale = TRUE} clustered standardised values: its centroids are on
  that scale, and each new value is first standardised with the fit's
  mean and standard deviation of the variable (\code{fit$scaling}).
}
\usage{
\method{predict}{varscreen}(object, newdata, ...)
}
\arguments{
  \item{object}{a result of \code{\link{varscreen}}.}
  \item{newdata}{a data.frame or numeric matrix holding the fit's
    variables by name (other columns are ignored), or a numeric vector for
    a fit of one variable. Without it, the labels of the working objects
    (\code{fitted(object)}).}
  \item{...}{not used.}
}
\value{
  An integer matrix: rows of \code{newdata} by the fit's variables.
}
\examples{
fit <- varscreen(iris[1:4], k = 3)
predict(fit, data.frame(Sepal.Length = 5, Sepal.Width = 3,
                        Petal.Length = c(1.4, 5.5), Petal.Width = c(0.2, 2)))
}
