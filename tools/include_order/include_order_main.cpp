// include_order_check <repository root>: reads the house map from the
// README's Layout and fails when the build's orders differ from it or when
// any library's file includes a header of a higher library or room.
#include <cstdio>

#include "tools/include_order/house_map.h"
#include "tools/include_order/include_check.h"

int main(int argumentCount, char** arguments) {
    if (argumentCount != 2) {
        std::fprintf(stderr, "usage: include_order_check <repository root>\n");
        return 2;
    }
    const std::filesystem::path root = arguments[1];
    std::vector<std::string> problems;
    const house::HouseMap map = house::readHouseMap(root, problems);
    if (problems.empty()) problems = house::checkBuildOrder(root, map);
    for (const std::string& problem : problems) std::printf("%s\n", problem.c_str());

    const std::vector<house::BackInclude> found =
        map.libraries.empty() ? std::vector<house::BackInclude>{} : house::findBackIncludes(root, map);
    for (const house::BackInclude& include : found) std::printf("%s\n", house::describe(include).c_str());

    std::printf("%zu libraries, %zu includes against the order, %zu problems with the map\n",
                map.libraries.size(), found.size(), problems.size());
    return problems.empty() && found.empty() && !map.libraries.empty() ? 0 : 1;
}
