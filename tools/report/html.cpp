/*
 * Renders values from a JSON summary as HTML table cells and tables. valueTable walks rows and
 * columns, joins their pointer and key, and lets valueCell look up, format and escape the value
 * found there.
 */
#include "html.h"

#include <cmath>
#include <cstdio>

namespace report {

using Json = nlohmann::ordered_json;

std::string escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string formatNumber(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    // With one decimal, -0.04 prints as "-0.0" and becomes "0.0", while -0.5 contains a 5 and
    // keeps its sign.
    std::string s = text;
    // No "-0.0" for a small negative value.
    if (s.front() == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
}

namespace {

// A missing value gives nullptr, whereas a JSON null gives a pointer to that null. valueCell shows
// both as a dash, but writes data-value for the null alone.
const Json* at(const Json& summary, const std::string& pointer) {
    const Json::json_pointer p(pointer);
    return summary.contains(p) ? &summary.at(p) : nullptr;
}

} // namespace

std::string valueCell(const Json& summary, const std::string& pointer, int decimals,
                      std::string_view className) {
    const Json* value = at(summary, pointer);
    std::string cls(className);
    std::string shown = "—";
    std::string title;
    if (value != nullptr && value->is_number()) {
        shown =
            value->is_number_float() ? formatNumber(value->get<double>(), decimals) : value->dump();
    } else if (value != nullptr && value->is_string()) {
        shown = value->get<std::string>();
        // Level B gets the classes "los los-B", which pick its colour.
        if (cls == "los") cls += " los-" + shown;
    } else {
        // A null value may come with its reason beside it: "los" with "los_reason",
        // "webster_delay_s" with "webster_reason", or a plain "reason".
        const std::size_t slash = pointer.rfind('/');
        const std::string object = pointer.substr(0, slash), key = pointer.substr(slash + 1);
        // For the key webster_delay_s this tries webster_delay_s_reason, webster_reason and reason
        // in that order; the first one holding a string becomes the title.
        for (const std::string& name :
             {key + "_reason", key.substr(0, key.find('_')) + "_reason", std::string("reason")})
            if (const Json* reason = at(summary, object + "/" + name);
                title.empty() && reason != nullptr && reason->is_string())
                title = reason->get<std::string>();
        cls += cls.empty() ? "none" : " none";
    }
    std::string cell = "<td";
    if (!cls.empty()) cell += " class=\"" + escape(cls) + "\"";
    cell += " data-json=\"" + escape(pointer) + "\"";
    if (value != nullptr) cell += " data-value=\"" + escape(value->dump()) + "\"";
    if (!title.empty()) cell += " title=\"" + escape(title) + "\"";
    return cell + ">" + escape(shown) + "</td>";
}

std::string valueTable(const Json& summary, std::string_view caption, std::string_view rowHeading,
                       const std::vector<Row>& rows, const std::vector<Column>& columns) {
    std::string html = "<table>\n<caption>" + escape(caption) + "</caption>\n<thead><tr><th>" +
                       escape(rowHeading) + "</th>";
    for (const Column& c : columns)
        html += "<th>" + escape(c.heading) + "</th>";
    html += "</tr></thead>\n<tbody>\n";
    for (const Row& r : rows) {
        if (at(summary, r.pointer) == nullptr) continue;
        html += "<tr><th>" + escape(r.label) + "</th>";
        // A key missing from a row that exists still yields a cell with a dash, so the columns
        // stay aligned.
        for (const Column& c : columns)
            html += valueCell(summary, r.pointer + "/" + c.key, c.decimals, c.className);
        html += "</tr>\n";
    }
    return html + "</tbody>\n</table>\n";
}

} // namespace report
