// model-table: the checking model's lamps and signal cycle as JSON, for the browser test,
// which runs in node and reads them instead of keeping tables of its own.
//   {"lamps": [axis][head][movement][lamp] -> [x, y],
//    "aspects": {"-1": [red, amber, green], "1": ..., "2": ..., "3": ...},
//    "phases": [{"groups": [[axis 1 left, straight, right], [axis 2 ...]], "seconds": 10}, ...],
//    "movements": [{"dir1": 1, "dir2": 3, "turn": "straight", "group": 1, "stop": [x, y],
//                   "lane": 1}, ...]}   (group: 0 west_to_north ... 5 south_to_east)

#include "model/movements.h"
#include "model/signals.h"

#include <nlohmann/json.hpp>

#include <cstdio>

int main() {
    nlohmann::json lamps = nlohmann::json::array();
    for (int axis = 1; axis <= 2; ++axis) {
        nlohmann::json heads = nlohmann::json::array();
        for (int head = 0; head < 2; ++head) {
            nlohmann::json movements = nlohmann::json::array();
            for (int movement = 0; movement < 3; ++movement) {
                nlohmann::json corners = nlohmann::json::array();
                for (int lamp = 0; lamp < 3; ++lamp) {
                    const model::Lamp l = model::lampAt(axis, head, movement, lamp);
                    corners.push_back({l.x, l.y});
                }
                movements.push_back(corners);
            }
            heads.push_back(movements);
        }
        lamps.push_back(heads);
    }
    nlohmann::json aspects = nlohmann::json::object();
    for (const int state : {-1, 1, 2, 3})
        aspects[std::to_string(state)] = *model::aspectColours(state);
    nlohmann::json phases = nlohmann::json::array();
    for (const model::Phase& p : model::phases) {
        const auto& g = p.groups;
        phases.push_back(
            {{"groups", {{g[0], g[1], g[2]}, {g[3], g[4], g[5]}}}, {"seconds", p.seconds}});
    }
    nlohmann::json movements = nlohmann::json::array();
    for (const model::Movement& m : model::movements) {
        const char* turn = m.turn == model::Turn::left       ? "left"
                           : m.turn == model::Turn::straight ? "straight"
                                                             : "right";
        movements.push_back({{"dir1", m.dir1},
                             {"dir2", m.dir2},
                             {"turn", turn},
                             {"group", static_cast<int>(m.group)},
                             {"stop", {m.stopX, m.stopY}},
                             {"lane", m.lane}});
    }
    const nlohmann::json all = {
        {"lamps", lamps}, {"aspects", aspects}, {"phases", phases}, {"movements", movements}};
    std::puts(all.dump().c_str());
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
