// The report's page: cells that carry the summary's values, and a page that fetches nothing.

#include "report/html.h"
#include "report/report.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <regex>
#include <string>

namespace {

using Json = nlohmann::ordered_json;

// The tests pick their cases from this by pointer, among them a null whose reason sits in the
// sibling los_reason. There is no /delay/north, which the missing-value case relies on.
const Json summary = Json::parse(R"({
  "seed": 7, "frames": 1200, "simulated_seconds": 10.0625,
  "delay": {"west": {"mean_s": 12.34567, "los": "B"},
            "east": {"mean_s": null, "los": null, "los_reason": "shorter than 900 s"}},
  "odd": {"name": "<b>&\"'"}
})");

TEST(ReportCells, ShowRoundedValuesAndCarryTheSummarys) {
    // The last argument is the number of decimals: the cell shows 12.3 while data-value keeps
    // 12.34567 in full.
    EXPECT_EQ(report::valueCell(summary, "/delay/west/mean_s", 1),
              R"(<td data-json="/delay/west/mean_s" data-value="12.34567">12.3</td>)");
    EXPECT_EQ(report::valueCell(summary, "/frames", 1),
              R"(<td data-json="/frames" data-value="1200">1200</td>)")
        << "whole numbers as they are";
    // data-value holds JSON text, so the string B keeps its quotes there, while the visible text
    // drops them.
    EXPECT_EQ(
        report::valueCell(summary, "/delay/west/los", 0, "los"),
        R"(<td class="los los-B" data-json="/delay/west/los" data-value="&quot;B&quot;">B</td>)");
    EXPECT_EQ(
        report::valueCell(summary, "/delay/east/los", 0, "los"),
        R"(<td class="los none" data-json="/delay/east/los" data-value="null" title="shorter than 900 s">—</td>)")
        << "null with the reason beside it";
    // A missing member gets no data-value at all, which tells it apart from a null.
    EXPECT_EQ(report::valueCell(summary, "/delay/north/mean_s", 1),
              R"(<td class="none" data-json="/delay/north/mean_s">—</td>)")
        << "missing";
    // The attribute is escaped twice, as JSON and then as HTML, so the inner quote carries a
    // backslash as well as its entity. The visible text gets the HTML step alone.
    EXPECT_EQ(
        report::valueCell(summary, "/odd/name", 0),
        R"(<td data-json="/odd/name" data-value="&quot;&lt;b&gt;&amp;\&quot;&#39;&quot;">&lt;b&gt;&amp;&quot;&#39;</td>)");
}

TEST(ReportCells, RoundWithoutNegativeZero) {
    EXPECT_EQ(report::formatNumber(-0.04, 1), "0.0");
    // 2.25 is exact in binary, so this is a true tie, and it goes to the even digit.
    EXPECT_EQ(report::formatNumber(2.25, 1), "2.2") << "as printf rounds the binary value";
    EXPECT_EQ(report::formatNumber(1e6, 0), "1000000");
}

TEST(ReportPage, IsOnePageThatFetchesNothing) {
    report::Contents c;
    c.summaryJson = summary.dump();
    c.commandLine = "crossing-record --seed 7 --frames 1200 --report 'r<1>'";
    c.finalFrame = "final.png";
    c.video = "run.webm";
    c.pictures.push_back({report::Picture::Topic::signalPlan, "plan.png", "Signal plan",
                          "Time runs across.", 1200, 700});
    const std::string page = report::indexHtml(c);
    EXPECT_NE(page.find("<meta name=\"generator\" content=\"crossing-record\">"),
              std::string::npos);
    EXPECT_NE(page.find("r&lt;1&gt;"), std::string::npos) << "the command line escaped";
    EXPECT_NE(page.find("<img class=\"picture\" src=\"plan.png\" width=\"1200\" height=\"700\""),
              std::string::npos);
    EXPECT_NE(page.find("<video src=\"run.webm\""), std::string::npos);
    // Every reference is a file beside the page.
    const std::regex reference(R"re((src|href)="([^"]*)")re");
    // Group 2 is the text between the quotes. Without a colon it cannot name a scheme such as
    // https, and without a slash it cannot reach a file in another folder or on another host.
    for (auto it = std::sregex_iterator(page.begin(), page.end(), reference);
         it != std::sregex_iterator(); ++it) {
        const std::string target = (*it)[2];
        EXPECT_EQ(target.find(':'), std::string::npos) << target;
        EXPECT_EQ(target.find('/'), std::string::npos) << target;
    }
    EXPECT_EQ(page.find("<script"), std::string::npos);
}

} // namespace
