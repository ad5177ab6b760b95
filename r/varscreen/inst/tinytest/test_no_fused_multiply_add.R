# A fused multiply-add rounds once where the library rounds twice, and so
# changes its bits: the package's shared library must hold none.
objdump <- Sys.which("objdump")
if (!nzchar(objdump)) exit_file("no objdump")
libraries <- list.files(system.file("libs", package = "varscreen"), pattern = "\\.(so|dll)$",
                        recursive = TRUE, full.names = TRUE)
expect_true(length(libraries) >= 1L)
for (library in libraries) {
  code <- system2(objdump, c("-d", shQuote(library)), stdout = TRUE)
  expect_true(length(code) > 1000L, info = library)
  fused <- grep("vfmadd|vfmsub|vfnmadd|vfnmsub", code, value = TRUE)
  expect_identical(fused, character(), info = library)
}
