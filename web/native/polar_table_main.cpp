// polar-table: the native build's calcX/calcY table (polar_table.h), for comparison with the
// browser build's.
#include "polar_table.h"

#include <cstdio>

int main() {
    const std::string table = polarTable();
    return std::fwrite(table.data(), 1, table.size(), stdout) == table.size() ? 0 : 1;
}
