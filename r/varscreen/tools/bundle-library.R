# Copies the screening library's sources into the package's src/ and
# writes src/Makevars with every one of them, so that the source tarball
# builds with R CMD INSTALL alone, without CMake.
#
#   Rscript tools/bundle-library.R REPOSITORY PACKAGE
#
# REPOSITORY is the root of the varscreen sources, PACKAGE a copy of
# r/varscreen (the CMake build bundles into a copy in the build tree, so
# the source tree stays clean). Every .cpp of the library's layers is taken
# except the batch program's own files below: a new library file is
# bundled without anyone listing it, and a file wrongly left out fails the
# install loudly (an undefined symbol when the package is loaded).
#
# Contraction of a multiply and an add into one fused instruction would
# change the bits of the results. Compiler flags cannot forbid it portably
# in a package (R CMD check warns about them), so every bundled source
# starts with the pragmas that forbid it for everything after them.

args <- commandArgs(trailingOnly = TRUE)
if (length(args) != 2L) stop("usage: Rscript tools/bundle-library.R REPOSITORY PACKAGE")
repository <- normalizePath(args[[1L]], mustWork = TRUE)
package <- normalizePath(args[[2L]], mustWork = TRUE)

# The layers of the public library, bottom up (the library's fixed-table
# entry, in run, checks a header with io's shape check, so io comes too).
# The batch program itself lives in a folder of its own and is left out.
layers <- c("core", "io", "sampling", "cluster", "ranking", "run")
batch_only <- character()

contraction_off <- c(
  "// Copied from the varscreen sources by tools/bundle-library.R; edit the originals.",
  "// No fused multiply-add: every product and sum is rounded on its own.",
  "#if defined(__clang__)",
  "#pragma STDC FP_CONTRACT OFF",
  "#elif defined(__GNUC__)",
  "#pragma GCC optimize(\"fp-contract=off\")",
  "#endif"
)

target <- file.path(package, "src", "library")
unlink(target, recursive = TRUE)
dir.create(file.path(target, "include", "varscreen"), recursive = TRUE)

copy_text <- function(from, to, prelude = character()) {
  writeLines(c(prelude, readLines(from, warn = FALSE)), to)
}

# Compiled code that can call abort() is an R CMD check warning: R must
# not be ended by a package. Outcome ends the program only for a fault of
# the calling code (taking the value of a refusal); in the package it does
# so by trapping, which references no C library entry point.
bundled_header <- function(lines) {
  gsub("std::abort();", "__builtin_trap();", lines, fixed = TRUE)
}

headers <- list.files(file.path(repository, "include", "varscreen"), pattern = "\\.hpp$")
for (h in headers) {
  lines <- readLines(file.path(repository, "include", "varscreen", h), warn = FALSE)
  writeLines(bundled_header(lines), file.path(target, "include", "varscreen", h))
}

objects <- character()
for (layer in layers) {
  dir.create(file.path(target, layer))
  files <- sort(list.files(file.path(repository, "src", layer), pattern = "\\.(hpp|cpp)$"))
  for (f in files) {
    relative <- file.path(layer, f)
    if (relative %in% batch_only) next
    is_source <- grepl("\\.cpp$", f)
    copy_text(file.path(repository, "src", relative), file.path(target, relative),
              if (is_source) contraction_off)
    if (is_source) objects <- c(objects, sub("\\.cpp$", ".o", file.path("library", relative)))
  }
}

# The package's own sources: src/*.cpp.
own <- sort(sub("\\.cpp$", ".o", list.files(file.path(package, "src"), pattern = "\\.cpp$")))

template <- readLines(file.path(package, "tools", "Makevars.in"))
object_lines <- paste0("  ", c(own, objects), c(rep(" \\", length(own) + length(objects) - 1L), ""))
at <- which(template == "@OBJECTS@")
if (length(at) != 1L) stop("tools/Makevars.in must hold one line @OBJECTS@")
makevars <- c(template[seq_len(at - 1L)], "OBJECTS = \\", object_lines,
              template[seq.int(at + 1L, length.out = length(template) - at)])
writeLines(makevars, file.path(package, "src", "Makevars"))
cat("bundled", length(objects), "library sources and", length(headers), "public headers into", target, "\n")
