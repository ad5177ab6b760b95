# An interrupt (Ctrl-C) stops a long screening through the library's
# cancellation, and the package works on afterwards.
if (.Platform$OS.type != "unix" || !nzchar(Sys.which("sh"))) exit_file("needs a Unix shell to send the interrupt")
library(varscreen)

set.seed(5)
# Every row clustered, thousands of variables: many seconds of work.
capacity <- min(varscreen:::.screen_limits()$max_working_objects, 500)
long <- matrix(stats::rnorm(capacity * 3000), capacity, 3000)
system2("sh", c("-c", shQuote(sprintf("sleep 1; kill -INT %d", Sys.getpid()))), wait = FALSE)
outcome <- tryCatch(varscreen(long, k = 20, working_objects = "all", stability = FALSE),
                    interrupt = function(i) "interrupted")
expect_identical(outcome, "interrupted")
expect_inherits(varscreen(iris[1:4], k = 3, stability = FALSE), "varscreen")
