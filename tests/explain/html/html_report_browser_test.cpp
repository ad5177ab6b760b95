// The picture report as a browser shows it: headless Chromium loads pages
// made by the real program, and the test reads the rendered DOM and a
// screenshot.
//
// Chromium is required (CI installs it). Only where the environment sets
// VARSCREEN_SKIP_BROWSER_TESTS=1 is a missing browser a skip instead.

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_command.hpp"
#include "support/scratch_dir.hpp"

namespace varscreen {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDir;

std::string find_on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= dirs.size();) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    const fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
    std::error_code ignored;
    if (!candidate.empty() && fs::exists(candidate, ignored)) return candidate.string();
    start = end + 1;
  }
  return "";
}

class Browser : public ::testing::Test {
 protected:
  void SetUp() override {
    chromium_ = find_on_path("chromium");
    timeout_ = find_on_path("timeout");
    if (chromium_.empty()) {
      const char* skip = std::getenv("VARSCREEN_SKIP_BROWSER_TESTS");
      if (skip != nullptr && std::string(skip) == "1") GTEST_SKIP() << "chromium is not installed";
      FAIL() << "chromium is not installed (Debian package chromium); set VARSCREEN_SKIP_BROWSER_TESTS=1 to "
                "skip";
    }
    ASSERT_FALSE(timeout_.empty()) << "timeout (coreutils) is missing";
  }

  // Runs headless Chromium on `page` with `extra` arguments, bounded in time.
  testing::RunResult chromium(const fs::path& page, std::vector<std::string> extra) const {
    std::vector<std::string> arguments = {"120",
                                          chromium_,
                                          "--headless",
                                          "--no-sandbox",
                                          "--disable-gpu",
                                          "--disable-quic",
                                          "--no-first-run",
                                          "--disable-background-networking",
                                          "--disable-component-update",
                                          "--disable-sync",
                                          "--hide-scrollbars",
                                          "--user-data-dir=" + (dir_ / "profile").string()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    arguments.push_back("file://" + page.string());
    return testing::run_command(dir_.path(), timeout_, arguments);
  }

  std::string dom(const fs::path& page) const { return dump(page, {}); }

 public:
  std::string dump(const fs::path& page, std::vector<std::string> extra) const {
    extra.emplace_back("--dump-dom");
    const testing::RunResult run = chromium(page, extra);
    EXPECT_EQ(run.exit_status, 0) << run.stderr_text;
    return run.stdout_text;
  }

 protected:
  testing::RunResult make_page(const std::vector<std::string>& arguments) const {
    return testing::run_command(dir_.path(), VARSCREEN_EXPLAIN_PROGRAM, arguments);
  }

  ScratchDir dir_;
  std::string chromium_;
  std::string timeout_;
};

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t found = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
  return found;
}

// Occurrences of `part` inside a tag (after a '<' that no '>' has closed):
// an attribute, not text.
std::size_t count_in_tags(const std::string& text, const std::string& part) {
  std::size_t found = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    const std::size_t open = text.rfind('<', at);
    const std::size_t close = text.rfind('>', at);
    if (open != std::string::npos && (close == std::string::npos || open > close)) ++found;
  }
  return found;
}

TEST_F(Browser, TheDemosPageHasABarPerVariableAndACellPerPair) {
  const std::string demo = (fs::path(VARSCREEN_SOURCE_DIR) / "examples" / "demo" / "CLUSDAT").string();
  const testing::RunResult made = make_page({"--html=demo.html", demo});
  ASSERT_EQ(made.exit_status, 0) << made.stderr_text;
  const std::string rendered = dom(dir_ / "demo.html");
  ASSERT_NE(rendered.find("</html>"), std::string::npos) << rendered.substr(0, 300);
  // 8 variables: 8 bars, 4 of them kept; 8 x 8 cells with the diagonal.
  EXPECT_EQ(count(rendered, "<rect class=\"bar"), 8U);
  EXPECT_EQ(count(rendered, "<rect class=\"bar kept\""), 4U);
  EXPECT_EQ(count(rendered, "<rect class=\"cell"), 64U);
  EXPECT_EQ(count(rendered, "<rect class=\"cell diag\""), 8U);
  EXPECT_EQ(count(rendered, "class=\"strip-card"), 8U);
  EXPECT_EQ(count(rendered, "<line class=\"cut\""), 3U);  // the ranking's and the heat map's two
  EXPECT_EQ(count(rendered, "<script"), 0U);
}

TEST_F(Browser, AHostileNameIsShownAsText) {
  const std::string hostile = "<script>alert(1)</script>";
  dir_.write("hostile.csv", "\"" + hostile +
                                "\",\"x\"\" onmouseover=\"\"y\",<img src=x onerror=alert(2)>\n"
                                "1,2,3\n1.1,2.5,3\n5,7,9\n5.2,7.1,9.3\n");
  const testing::RunResult made = make_page({"--clusters", "2", "--html=hostile.html", "hostile.csv"});
  ASSERT_EQ(made.exit_status, 0) << made.stderr_text;
  const std::string rendered = dom(dir_ / "hostile.html");
  ASSERT_NE(rendered.find("</html>"), std::string::npos);
  EXPECT_EQ(count(rendered, "<script"), 0U);
  EXPECT_EQ(count(rendered, "<img"), 0U);
  EXPECT_EQ(count_in_tags(rendered, "onmouseover"), 0U);
  EXPECT_EQ(count_in_tags(rendered, "onerror"), 0U);
  // The DOM holds the names as text (serialised back with < and > escaped),
  // whole in the ranking and the strips (the heat map shortens them).
  EXPECT_GE(count(rendered, "&lt;script&gt;alert(1)&lt;/script&gt;"), 2U);
  EXPECT_GE(count(rendered, "&lt;img src=x onerror=alert(2)&gt;"), 2U);
  EXPECT_GE(count(rendered, "x\" onmouseover=\"y"), 2U);
}

struct Pixels {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgb;
};

Pixels read_png(const fs::path& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Pixels pixels;
  if (png_image_begin_read_from_file(&image, file.c_str()) == 0) return pixels;
  image.format = PNG_FORMAT_RGB;
  pixels.rgb.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, pixels.rgb.data(), 0, nullptr) == 0) {
    pixels.rgb.clear();
    return pixels;
  }
  pixels.width = image.width;
  pixels.height = image.height;
  return pixels;
}

TEST_F(Browser, AScreenshotShowsTheCharts) {
  const std::string demo = (fs::path(VARSCREEN_SOURCE_DIR) / "examples" / "demo" / "CLUSDAT").string();
  ASSERT_EQ(make_page({"--html=demo.html", demo}).exit_status, 0);
  const testing::RunResult shot = chromium(
      dir_ / "demo.html", {"--window-size=1280,1600", "--screenshot=" + (dir_ / "shot.png").string()});
  ASSERT_EQ(shot.exit_status, 0) << shot.stderr_text;
  const Pixels pixels = read_png(dir_ / "shot.png");
  ASSERT_EQ(pixels.width, 1280U);
  ASSERT_EQ(pixels.height, 1600U);
  // Decoded pixels: many colours, and the kept bars' blue and the heat
  // map's strong red over real areas (not a blank or an error page).
  std::set<std::uint32_t> colours;
  std::size_t kept_blue = 0;
  std::size_t strong_red = 0;
  const auto near = [](const std::uint8_t* p, int r, int g, int b) {
    return std::abs(p[0] - r) < 12 && std::abs(p[1] - g) < 12 && std::abs(p[2] - b) < 12;
  };
  for (std::size_t at = 0; at + 2 < pixels.rgb.size(); at += 3) {
    const std::uint8_t* p = &pixels.rgb[at];
    colours.insert(static_cast<std::uint32_t>(p[0] << 16 | p[1] << 8 | p[2]));
    if (near(p, 0x1f, 0x5f, 0xa8)) ++kept_blue;
    if (near(p, 0xb2, 0x18, 0x2b) || near(p, 0xb9, 0x2a, 0x3c)) ++strong_red;
  }
  EXPECT_GT(colours.size(), 200U);
  EXPECT_GT(kept_blue, 15000U);   // four bars of about 290 x 18 px
  EXPECT_GT(strong_red, 20000U);  // twelve cells of about 55 x 55 px
}

// What the page measures in the browser. Headless Chromium's window is at
// least 500 px wide, so the page is shown in a frame of the width wanted,
// and a script of the framing page (the page itself runs none) writes the
// sizes into the DOM, which Chromium then dumps.
struct Layout {
  int page_width = 0;      // the page's scrolling width
  int viewport_width = 0;  // the frame's inner width
  double least_text = 0;   // the thickness of the smallest rendered chart text, in px
  int texts = 0;           // chart text elements measured
};

Layout measure(const Browser& browser, const fs::path& page, int width) {
  const std::string frame =
      "<!DOCTYPE html><html><body style=\"margin:0\"><iframe id=\"page\" src=\"" + page.filename().string() +
      "\" style=\"border:0;width:" + std::to_string(width) +
      "px;height:900px\"></iframe><script>addEventListener('load', () => {"
      "  const w = document.getElementById('page').contentWindow, d = w.document;"
      "  let least = 1e9, texts = 0;"
      "  for (const t of d.querySelectorAll('svg text')) {"
      "    const box = t.getBoundingClientRect();"
      "    if (box.width === 0 || box.height === 0) continue;"
      "    const rotated = (t.getAttribute('transform') || '').includes('rotate');"
      "    texts++; least = Math.min(least, rotated ? box.width : box.height);"
      "  }"
      "  const out = document.createElement('pre'); out.id = 'layout';"
      "  out.textContent = [d.documentElement.scrollWidth, w.innerWidth, least, texts].join(' ');"
      "  document.body.appendChild(out);"
      "});</script></body></html>";
  const fs::path framing = page.parent_path() / ("frame-" + page.filename().string());
  std::ofstream(framing, std::ios::binary) << frame;
  const std::string rendered = browser.dump(framing, {"--allow-file-access-from-files"});
  Layout layout;
  const std::size_t at = rendered.find("<pre id=\"layout\">");
  if (at == std::string::npos) return layout;
  std::istringstream in(rendered.substr(at + 17));
  in >> layout.page_width >> layout.viewport_width >> layout.least_text >> layout.texts;
  return layout;
}

TEST_F(Browser, ThePageFitsAPhoneAndADesktopWithLegibleChartText) {
  const std::string demo = (fs::path(VARSCREEN_SOURCE_DIR) / "examples" / "demo" / "CLUSDAT").string();
  ASSERT_EQ(make_page({"--html=demo.html", demo}).exit_status, 0);
  // Twenty variables with long names, and a long unbroken file name.
  std::string csv;
  for (int j = 1; j <= 20; ++j)
    csv.append(j > 1 ? "," : "").append("a rather long variable name ").append(std::to_string(j));
  csv += "\n";
  for (int i = 0; i < 60; ++i) {
    for (int j = 1; j <= 20; ++j)
      csv.append(j > 1 ? "," : "").append(std::to_string((i * 7 + j * 13) % 17 + (i % 3) * 20 * (j % 2)));
    csv += "\n";
  }
  dir_.write("a-data-set-with-a-file-name-far-too-long-for-a-phone-screen.csv", csv);
  ASSERT_EQ(make_page({"--clusters", "3", "--html=wide.html",
                       "a-data-set-with-a-file-name-far-too-long-for-a-phone-screen.csv"})
                .exit_status,
            0);
  for (const char* page : {"demo.html", "wide.html"}) {
    for (const int width : {390, 1280}) {
      SCOPED_TRACE(std::string(page) + " at " + std::to_string(width) + " px");
      const Layout layout = measure(*this, dir_ / page, width);
      ASSERT_GT(layout.texts, 50);
      EXPECT_EQ(layout.viewport_width, width);
      EXPECT_LE(layout.page_width, layout.viewport_width);  // charts scroll inside their own box
      EXPECT_GE(layout.least_text, 9.0);
    }
  }
  // The heat map's columns carry names as its rows do, and no zero is signed.
  const std::string rendered = dom(dir_ / "wide.html");
  EXPECT_EQ(count(rendered, "rotate(-90)\">a rather long variable"), 20U);
  EXPECT_EQ(count(rendered, ">-0.00<"), 0U);
}

// What `script` (the body of a function of the framed page's window `w`
// and document `d`, returning a string) gives once the page of `width` px
// has loaded.
std::string probe(const Browser& browser, const fs::path& page, int width, const std::string& script) {
  const std::string frame = "<!DOCTYPE html><html><body style=\"margin:0\"><iframe id=\"page\" src=\"" +
                            page.filename().string() + "\" style=\"border:0;width:" + std::to_string(width) +
                            "px;height:900px\"></iframe><script>addEventListener('load', () => {"
                            "  const w = document.getElementById('page').contentWindow, d = w.document;"
                            "  const out = document.createElement('pre'); out.id = 'probe';"
                            "  out.textContent = (() => {" +
                            script +
                            "})();"
                            "  document.body.appendChild(out);"
                            "});</script></body></html>";
  const fs::path framing = page.parent_path() / ("probe-" + page.filename().string());
  std::ofstream(framing, std::ios::binary) << frame;
  const std::string rendered = browser.dump(framing, {"--allow-file-access-from-files"});
  const std::size_t at = rendered.find("<pre id=\"probe\">");
  if (at == std::string::npos) return "(no probe)";
  const std::size_t end = rendered.find("</pre>", at);
  return rendered.substr(at + 16, end - at - 16);
}

// On a phone every selected variable's name, value and mark lies inside the
// screen, no scrolling needed; a chart wider than the screen says that it
// scrolls.
TEST_F(Browser, OnAPhoneTheKeptVariablesAreWhollyVisibleAndWideChartsSayTheyScroll) {
  const std::string demo = (fs::path(VARSCREEN_SOURCE_DIR) / "examples" / "demo" / "CLUSDAT").string();
  ASSERT_EQ(make_page({"--html=demo.html", demo}).exit_status, 0);
  const std::string script =
      "const inside = (e) => { const b = e.getBoundingClientRect();"
      "  return b.width > 0 && b.left >= 0 && b.right <= w.innerWidth; };"
      "let kept = 0, visible = 0;"
      "for (const row of d.querySelectorAll('.ranking-list li.kept')) {"
      "  kept++;"
      "  const value = row.querySelector('.value'), name = row.querySelector('.name');"
      "  if (inside(value) && inside(name) && value.textContent.includes('\\u2713')) visible++;"
      "}"
      "let wide = 0, told = 0;"
      "for (const chart of d.querySelectorAll('.chart')) {"
      "  if (chart.offsetWidth === 0 || chart.scrollWidth <= chart.clientWidth) continue;"
      "  wide++;"
      "  const hint = chart.parentElement.querySelector('.scroll-hint');"
      "  if (hint && hint.offsetHeight > 0) told++;"
      "}"
      "return [kept, visible, wide, told].join(' ');";
  std::istringstream phone(probe(*this, dir_ / "demo.html", 390, script));
  int kept = 0, visible = 0, wide = 0, told = 0;
  phone >> kept >> visible >> wide >> told;
  EXPECT_EQ(kept, 4);  // the demo's four variables selected beyond chance
  EXPECT_EQ(visible, kept);
  EXPECT_GT(wide, 0);  // the heat map scrolls at 390 px
  EXPECT_EQ(told, wide);
  // On a desktop the bars show instead, and no chart needs to scroll.
  std::istringstream desktop(probe(*this, dir_ / "demo.html", 1280, script));
  desktop >> kept >> visible >> wide >> told;
  EXPECT_EQ(kept, 4);
  EXPECT_EQ(visible, 0);  // the list is not shown
  EXPECT_EQ(wide, 0);
}

// 5,000 variables, all but the last ten sharing one structure: the cut lies
// near the right end of the profile, and its label stays whole.
TEST_F(Browser, TheCutLabelsAreWholeOnAWidePage) {
  std::string csv;
  std::uint64_t state = 99;
  for (int i = 0; i < 50; ++i) {
    for (int j = 0; j < 5000; ++j) {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      const int noise = static_cast<int>((state >> 33) % 100);
      csv.append(j > 0 ? "," : "").append(std::to_string(j < 4990 ? (i % 2) * 1000 + noise : noise));
    }
    csv += "\n";
  }
  dir_.write("wide5000.csv", csv);
  const testing::RunResult made =
      make_page({"-k", "2", "--no-header", "--html=wide5000.html", "wide5000.csv"});
  ASSERT_EQ(made.exit_status, 0) << made.stderr_text;
  const std::string script =
      "const out = [];"
      "for (const label of d.querySelectorAll('svg .cut-label')) {"
      "  const b = label.getBoundingClientRect(), s = label.ownerSVGElement.getBoundingClientRect();"
      "  if (b.width === 0) continue;"
      "  out.push((b.left >= s.left && b.right <= s.right ? 'inside:' : 'outside:') + label.textContent);"
      "}"
      "return out.join('|');";
  const std::string labels = probe(*this, dir_ / "wide5000.html", 1280, script);
  EXPECT_NE(labels.find("inside:the cut: 4990 kept"), std::string::npos) << labels;
  EXPECT_EQ(labels.find("outside:"), std::string::npos) << labels;
}

}  // namespace
}  // namespace varscreen
