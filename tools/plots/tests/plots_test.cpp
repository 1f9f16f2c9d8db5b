// The drawing layer: tick steps, figures written as PNG and SVG at their sizes, the same
// bytes for the same drawing, and the font that text is set in.

#include "plots/axes.h"
#include "plots/figure.h"
#include "plots/legend.h"
#include "plots/page.h"
#include "plots/text.h"

#include "support/decoders.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace plots;

namespace {

std::string hex(platform::Rgb c) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", c.r, c.g, c.b);
    return text;
}

struct TickCase {
    double lo, hi;
    int count;
    double minStep;
    std::vector<double> values;
    std::vector<std::string> labels;
};

void PrintTo(const TickCase& c, std::ostream* os) {
    *os << c.lo << " to " << c.hi << ", about " << c.count << " ticks";
}

class TickSteps : public ::testing::TestWithParam<TickCase> {};

TEST_P(TickSteps, AreRoundMultiplesInsideTheRange) {
    const TickCase& c = GetParam();
    const Ticks t = ticks(c.lo, c.hi, c.count, c.minStep);
    EXPECT_EQ(t.values, c.values);
    std::vector<std::string> labels;
    for (const double v : t.values)
        labels.push_back(tickLabel(v, t.step));
    EXPECT_EQ(labels, c.labels);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TickSteps,
    ::testing::Values(
        // A cycle of 56 s in about 8 steps: 5 s (raw 7 s rounds to 5).
        TickCase{0,
                 56,
                 8,
                 0,
                 {0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55},
                 {"0", "5", "10", "15", "20", "25", "30", "35", "40", "45", "50", "55"}},
        // A whole run of 940 s: steps of 100.
        TickCase{0,
                 940.2,
                 10,
                 0,
                 {0, 100, 200, 300, 400, 500, 600, 700, 800, 900},
                 {"0", "100", "200", "300", "400", "500", "600", "700", "800", "900"}},
        // Decimal steps print without binary noise; a range across zero keeps "0".
        TickCase{-0.3,
                 0.3,
                 6,
                 0,
                 {-0.3, -0.2, -0.1, 0, 0.1, 0.2, 0.3},
                 {"-0.3", "-0.2", "-0.1", "0.0", "0.1", "0.2", "0.3"}},
        // Counts of cars never get fractional ticks.
        TickCase{0, 3, 10, 1, {0, 1, 2, 3}, {"0", "1", "2", "3"}},
        // Negative distances past the stop line, a range that starts off a tick.
        TickCase{-130,
                 230,
                 8,
                 0,
                 {-100, -50, 0, 50, 100, 150, 200},
                 {"-100", "-50", "0", "50", "100", "150", "200"}},
        // An empty range gives its one value.
        TickCase{5, 5, 8, 0, {5}, {"5"}}));

// A fresh folder per test.
class FigureFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("crossing-plots-tests-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path write(Figure& figure, const std::string& name) const {
        const fs::path path = dir_ / name;
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "wb"),
                                                          std::fclose);
        figure.write([&](const unsigned char* data, std::size_t size) {
            return std::fwrite(data, 1, size, f.get()) == size;
        });
        return path;
    }

    fs::path dir_;
};

// Everything the layer draws, once: heading, both axes with grid lines, a legend, text turned
// upwards, a filled box whose middle has a known colour.
void drawSample(const Figure& figure) {
    cairo_t* cr = figure.cr();
    const double top = drawHeading(figure, "Sample – seed 1", captionText({1, 130000, 940.25}));
    const Rect plot{80, top + 30, figure.width() - 110.0, figure.height() - top - 100};
    const Scale x(0, 56, plot.x, plot.right());
    const Scale y(0, 8, plot.bottom(), plot.y);
    drawBottomAxis(cr, plot, x, ticks(0, 56, 8), "time (s)", Grid::lines);
    drawLeftAxis(cr, plot, y, ticks(0, 8, 8, 1), "queued cars", Grid::lines);
    const std::vector<LegendEntry> legend = {{Swatch::box(ega(10)), "green"},
                                             {Swatch::split(ega(12), ega(14)), "red and amber"},
                                             {Swatch::line(ega(4), 2, {6, 3}), "lane 0"}};
    drawLegend(cr, plot.x, top, plot.width, legend);
    setColour(cr, ega(10));
    cairo_rectangle(cr, x(10), y(4), x(20) - x(10), y(2) - y(4));
    cairo_fill(cr);
}

TEST_F(FigureFiles, PngAndSvgAreWrittenAtTheirSizeFromTheSameDrawing) {
    Figure png(Format::png, 600, 350);
    drawSample(png);
    const auto image = testing_support::decodeRgbPng(write(png, "a.png"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 600u);
    EXPECT_EQ(image->height, 350u);
    EXPECT_EQ(hex(image->at(1, 1)), "FFFFFF") << "white page";
    // The middle of the box drawn from 10 to 20 s and 2 to 4 cars.
    const Scale x(0, 56, 80, 600 - 30), y(0, 8, 350 - 74 - 100 + 74 + 30, 74 + 30);
    EXPECT_EQ(hex(image->at(static_cast<unsigned>(x(15)), static_cast<unsigned>(y(3)))),
              hex(platform::egaPalette[10]));

    Figure svg(Format::svg, 600, 350);
    drawSample(svg);
    const std::string text = testing_support::readText(write(svg, "a.svg"));
    EXPECT_NE(text.find("<svg"), std::string::npos);
    EXPECT_NE(text.find("width=\"600px\""), std::string::npos) << text.substr(0, 300);
    EXPECT_NE(text.find("height=\"350px\""), std::string::npos);
    EXPECT_NE(text.find("rgb(33.333333%,100%,33.333333%)"), std::string::npos)
        << "the green box as a vector fill";
}

TEST_F(FigureFiles, TheSameDrawingGivesTheSameBytes) {
    for (const Format format : {Format::png, Format::svg}) {
        std::string first;
        for (int round = 0; round < 2; ++round) {
            Figure figure(format, 400, 300);
            drawSample(figure);
            // Appended, not "r" + std::to_string(...): GCC 12 at -O3 warns wrongly (-Wrestrict)
            // on operator+ of a literal and a temporary string.
            std::string file = "r";
            file += std::to_string(round);
            file += format == Format::png ? ".png" : ".svg";
            const std::string bytes = testing_support::readText(write(figure, file));
            ASSERT_FALSE(bytes.empty());
            if (round == 0)
                first = bytes;
            else
                EXPECT_TRUE(bytes == first) << (format == Format::png ? "PNG" : "SVG");
        }
    }
}

TEST(FigureFormat, ComesFromTheExtension) {
    EXPECT_EQ(formatOf("plan.png"), Format::png);
    EXPECT_EQ(formatOf("dir.v1/PLAN.SVG"), Format::svg);
    EXPECT_EQ(formatOf("plan.Png"), Format::png);
    EXPECT_EQ(formatOf("plan.pdf"), std::nullopt);
    EXPECT_EQ(formatOf("png"), std::nullopt);
    EXPECT_EQ(formatOf("plan."), std::nullopt);
}

TEST(FigureText, IsSetInDejaVuSans) {
    // A figure made first gives fontconfig's caches back at exit, as in the program.
    const Figure figure(Format::png, 1, 1);
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(fontFamily));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    ASSERT_NE(match, nullptr);
    FcChar8* family = nullptr;
    ASSERT_EQ(FcPatternGetString(match, FC_FAMILY, 0, &family), FcResultMatch);
    EXPECT_STREQ(reinterpret_cast<const char*>(family), "DejaVu Sans")
        << "fonts-dejavu-core is missing (scripts/setup installs it)";
    FcPatternDestroy(match);
    FcPatternDestroy(pattern);
}

TEST(FigureText, CaptionNamesSeedFramesAndSimulatedTime) {
    EXPECT_EQ(captionText({1, 130000, 940.25}), "seed 1 · 130,000 frames · 940.2 s simulated");
    EXPECT_EQ(captionText({4294967295u, 0, 0}), "seed 4294967295 · 0 frames · 0.0 s simulated");
}

} // namespace
