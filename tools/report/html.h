#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace report {

// Text made safe for HTML element content and attribute values.
std::string escape(std::string_view text);

// A value of the summary shown in a table cell: rounded to `decimals` for reading (whole
// numbers as they are), with the summary's own value and its JSON pointer in data-value and
// data-json, so that a reader (or a test) can check the cell against the summary. Null shows
// as a dash, with `reason` as its title when there is one.
std::string valueCell(const nlohmann::ordered_json& summary, const std::string& pointer,
                      int decimals, std::string_view className = {});

// How a number is shown: `decimals` places, or as a whole number when it is one and
// decimals is 0.
std::string formatNumber(double value, int decimals);

// One column of a table of summary values: the key inside each row's object, its heading
// (with unit), and the decimals shown.
struct Column {
    std::string key;
    std::string heading;
    int decimals = 0;
    std::string className; // "los" colours the cell by its letter
};

// One row: its label and the JSON pointer of its object in the summary.
struct Row {
    std::string label;
    std::string pointer;
};

// A table with a header row; rows whose object is missing from the summary are left out.
std::string valueTable(const nlohmann::ordered_json& summary, std::string_view caption,
                       std::string_view rowHeading, const std::vector<Row>& rows,
                       const std::vector<Column>& columns);

} // namespace report
