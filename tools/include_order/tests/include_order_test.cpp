// The house map read from a small repository written for each test: a
// nested library (base/upper inside base), two folders named in one bullet
// (sim/low below sim/high), a library of rooms (app: floor below top, with a
// main/ program folder), and testkit above the libraries.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tools/include_order/house_map.h"
#include "tools/include_order/include_check.h"

namespace {

namespace fs = std::filesystem;

// Holds traps for the reader as well as the map: app/main/ is named inside the bullet of base/ and
// must not become a library, the paragraph of upper folders wraps onto a second line, and the list
// under Building must be left alone because it follows the Layout section.
constexpr const char* kReadme =
    "# a house\n"
    "\n"
    "## Layout\n"
    "\n"
    "One library per folder, lowest first.\n"
    "\n"
    "- `base/`: the floor; `app/main/` is named here in passing.\n"
    "- `base/upper/`: nested inside base, above it.\n"
    "- `sim/low/` and `sim/high/`: one library of two folders.\n"
    "- `app/`: in rooms (below).\n"
    "\n"
    "Above the libraries: `testkit/` writes the fixtures, `bench/` the\n"
    "benchmarks, `tools/` the scripts.\n"
    "\n"
    "The rooms, lowest first:\n"
    "\n"
    "- `app/floor/`: what every room reads.\n"
    "- `app/top/`: what puts it together.\n"
    "\n"
    "## Building\n"
    "\n"
    "- `notes/`: not part of the layout.\n";

// The list runs over two lines after a comment. It leaves out bench and tools, which the README
// names above the libraries, and the ordered tree must still pass.
constexpr const char* kTopCmake =
    "# The libraries, lowest first.\n"
    "set(ROVAN_FOLDERS\n"
    "  base base/upper sim/low\n"
    "  sim/high app testkit)\n";

// The room list has to end at DEPS; otherwise sim and base would be read as rooms of app.
constexpr const char* kAppCmake =
    "# app in rooms\n"
    "rovan_library(app\n"
    "  ROOMS floor top\n"
    "  DEPS sim base)\n";

// Gives each test its own ordered tree on disk. The tests then add or replace single files, so
// that a finding can only come from the file a case wrote.
class HouseTree : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's own name is part of the folder, so tests run at the same time in separate
        // processes do not write into each other's trees.
        root_ = fs::temp_directory_path() /
                (std::string("include_order_") + test->test_suite_name() + "_" + test->name());
        // Clears what an interrupted run left behind, since its TearDown never ran. A folder that
        // does not exist is no error here.
        fs::remove_all(root_);
        write("README.md", kReadme);
        write("CMakeLists.txt", kTopCmake);
        write("app/CMakeLists.txt", kAppCmake);
        // From here each library includes only from the one before it, up to app/top. A back
        // include added to these files would show up in every case of the include test.
        write("base/a.h", "#pragma once\n");
        write("base/upper/b.h", "#pragma once\n#include \"base/a.h\"\n");
        write("sim/low/c.h", "#include \"base/upper/b.h\"\n");
        write("sim/high/d.h", "#include \"sim/low/c.h\"\n");
        write("app/floor/e.h", "#include \"sim/high/d.h\"\n");
        write("app/top/f.h", "#include \"app/floor/e.h\"\n");
        write("app/top/f.cpp", "#include \"app/top/f.h\"\n#include <vector>\n");
        write("app/main/main.cpp", "#include \"app/top/f.h\"\n");
        write("app/tests/helper.h", "#include \"app/top/f.h\"\n");
        // The name without a folder has to resolve to app/tests/helper.h, the neighbour of the
        // including file.
        write("app/tests/f_test.cpp", "#include \"helper.h\"\n#include \"testkit/writer.h\"\n");
        write("base/tests/fixture.h", "#include \"testkit/writer.h\"\n");
        // This file and notes/n.cpp include a header of the highest library and still cause no
        // finding, because only folders of libraries are walked.
        write("testkit/writer.h", "#include \"app/top/f.h\"\n");
        write("notes/n.cpp", "#include \"app/top/f.h\"\n");
    }
    void TearDown() override { fs::remove_all(root_); }

    // Replaces a file that is already there. The stream is a temporary, closed at the end of the
    // statement, so the text is on disk before a check reads it.
    void write(const std::string& file, const std::string& text) {
        fs::create_directories((root_ / file).parent_path());
        std::ofstream(root_ / file) << text;
    }

    house::HouseMap readMap() {
        std::vector<std::string> problems;
        house::HouseMap map = house::readHouseMap(root_, problems);
        // The message is built only when the expectation fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(problems.empty()) << problems.front();
        return map;
    }

    // Reads the map afresh and renders the findings as text, so one comparison covers file, line,
    // included path and reason.
    std::vector<std::string> backIncludes() {
        std::vector<std::string> lines;
        for (const house::BackInclude& found : house::findBackIncludes(root_, readMap()))
            lines.push_back(house::describe(found));
        return lines;
    }

    fs::path root_;
};

// The four bullets give five entries, because sim/low and sim/high are listed apart though they
// share a bullet; app therefore stands at index 4.
TEST_F(HouseTree, ReadsTheLibrariesRoomsAndUpperFoldersInTheReadmesOrder) {
    const house::HouseMap map = readMap();
    std::vector<std::string> folders;
    for (const house::Library& library : map.libraries) folders.push_back(library.folder);
    EXPECT_EQ(folders, (std::vector<std::string>{"base", "base/upper", "sim/low", "sim/high", "app"}));
    EXPECT_EQ(map.libraries[4].rooms, (std::vector<std::string>{"floor", "top"}));
    EXPECT_TRUE(map.libraries[0].rooms.empty());
    EXPECT_EQ(map.above, (std::vector<std::string>{"testkit", "bench", "tools"}));
}

// The baseline for the cases below: the tree must be free of findings before a single added file
// can be blamed for one.
TEST_F(HouseTree, AnOrderedTreePassesBothChecks) {
    EXPECT_EQ(backIncludes(), std::vector<std::string>{});
    EXPECT_EQ(house::checkBuildOrder(root_, readMap()), std::vector<std::string>{});
}

struct IncludeCase {
    const char* file;
    const char* text;
    const char* expected;  // the one finding, or "" when the include keeps the order
};

// Adds one file at a time to the ordered tree and compares the whole list of findings, so a
// second, unexpected finding fails the case too.
TEST_F(HouseTree, EachIncludeIsHeldAgainstTheMap) {
    // Some included headers, such as bench/passes.h, vendor/lib.h and app/main/main.h, are never
    // written: a path is judged by its place on the map whether or not the file exists. The two
    // cases with base/upper/b.h and sim/high/d.h included from tests differ because sim's folders
    // share a bullet, while base and base/upper have one each.
    const IncludeCase cases[] = {
        {"base/a2.cpp", "#include \"base/upper/b.h\"\n",
         "base/a2.cpp:1: includes base/upper/b.h: library base sits below library base/upper"},
        {"sim/low/c2.cpp", "// the first folder of a bullet is the lower\n#include \"sim/high/d.h\"\n",
         "sim/low/c2.cpp:2: includes sim/high/d.h: library sim/low sits below library sim/high"},
        {"base/upper/b3.h", "#pragma once\n\n  #  include   \"sim/low/c.h\"  // spaced\n",
         "base/upper/b3.h:3: includes sim/low/c.h: library base/upper sits below library sim/low"},
        {"app/floor/e2.cpp", "#include \"app/top/f.h\"\n",
         "app/floor/e2.cpp:1: includes app/top/f.h: room floor of app sits below room top of app"},
        {"app/top/f2.cpp", "#include \"app/main/main.h\"\n",
         "app/top/f2.cpp:1: includes app/main/main.h: room top of app sits below a folder above the "
         "rooms of app"},
        {"base/a3.cpp", "#include \"testkit/writer.h\"\n",
         "base/a3.cpp:1: includes testkit/writer.h: testkit stands above the libraries and only their "
         "tests may use testkit"},
        {"base/a4.cpp", "#include \"bench/passes.h\"\n",
         "base/a4.cpp:1: includes bench/passes.h: bench stands above the libraries and only their tests "
         "may use testkit"},
        {"base/a5.cpp", "#include \"vendor/lib.h\"\n",
         "base/a5.cpp:1: includes vendor/lib.h: it lies outside the libraries of the map"},
        {"base/a6.cpp", "#include \"base/tests/fixture.h\"\n",
         "base/a6.cpp:1: includes base/tests/fixture.h: a library's own code never includes its tests"},
        {"base/tests/x_test.cpp", "#include \"sim/low/c.h\"\n",
         "base/tests/x_test.cpp:1: includes sim/low/c.h: library base sits below library sim/low"},
        {"sim/low/tests/low_test.cpp", "#include \"sim/high/d.h\"\n", ""},
        {"base/tests/z_test.cpp", "#include \"base/upper/b.h\"\n",
         "base/tests/z_test.cpp:1: includes base/upper/b.h: library base sits below library base/upper"},
        {"app/floor/e3.cpp", "#include \"e.h\"\n#include \"base/a.h\"\n#include <map>\n", ""},
        {"app/top/f3.cpp", "#include \"app/floor/e.h\"\n#include \"sim/high/d.h\"\n", ""},
        {"app/tests/g_test.cpp", "#include \"app/main/main.h\"\n#include \"testkit/writer.h\"\n", ""},
        {"base/tests/y_test.cpp", "#include \"fixture.h\"\n#include \"base/a.h\"\n", ""},
        {"base/upper/b4.cpp", "#include \"base/a.h\"\n", ""},
    };
    for (const IncludeCase& c : cases) {
        write(c.file, c.text);
        // An empty expected text stands for an empty list, not for a list holding one empty
        // string.
        const std::vector<std::string> expected =
            *c.expected ? std::vector<std::string>{c.expected} : std::vector<std::string>{};
        // EXPECT rather than ASSERT lets the loop go on to remove the file, so a failed case does
        // not spill into the next.
        EXPECT_EQ(backIncludes(), expected) << c.file;
        fs::remove(root_ / c.file);
    }
}

// One file's replacement text and the single problem it must cause; the README test below uses it
// too.
struct BuildCase {
    const char* file;
    const char* text;
    const char* expected;
};

// Each case swaps in one CMakeLists.txt, expects exactly one problem and puts the tree back.
// Swapping sim/high and sim/low is reported although both belong to one bullet.
TEST_F(HouseTree, TheBuildFollowsTheReadmesOrder) {
    const BuildCase cases[] = {
        {"CMakeLists.txt", "set(ROVAN_FOLDERS base base/upper sim/high sim/low app testkit)\n",
         "CMakeLists.txt: ROVAN_FOLDERS orders the libraries base base/upper sim/high sim/low app; the "
         "README's Layout orders them base base/upper sim/low sim/high app"},
        {"CMakeLists.txt", "set(ROVAN_FOLDERS base base/upper testkit sim/low sim/high app)\n",
         "CMakeLists.txt: ROVAN_FOLDERS adds the library sim/low after testkit, which stands above the "
         "libraries"},
        {"CMakeLists.txt", "set(ROVAN_FOLDERS base base/upper sim/low sim/high app extra)\n",
         "CMakeLists.txt: ROVAN_FOLDERS adds extra, which the README's Layout does not name"},
        {"CMakeLists.txt", "set(ROVAN_FOLDERS base base/upper sim/low app testkit)\n",
         "CMakeLists.txt: ROVAN_FOLDERS orders the libraries base base/upper sim/low app; the README's "
         "Layout orders them base base/upper sim/low sim/high app"},
        {"app/CMakeLists.txt", "rovan_library(app ROOMS top floor DEPS base)\n",
         "app/CMakeLists.txt: builds the rooms \"top floor\"; the README's Layout names \"floor top\""},
        {"app/CMakeLists.txt", "rovan_library(app DEPS base)\n",
         "app/CMakeLists.txt: builds the rooms \"\"; the README's Layout names \"floor top\""},
        {"base/CMakeLists.txt", "rovan_library(base ROOMS one)\n",
         "base/CMakeLists.txt: builds the rooms \"one\"; the README's Layout names \"\""},
    };
    for (const BuildCase& c : cases) {
        const fs::path file = root_ / c.file;
        // base/CMakeLists.txt is not part of the tree, so after its case it has to be removed
        // rather than restored.
        const bool existed = fs::exists(file);
        std::ifstream in(file);
        // Must be read before write() replaces the file. The extra parentheses keep the line from
        // being parsed as a function declaration; for a missing file the text is empty.
        const std::string before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        write(c.file, c.text);
        EXPECT_EQ(house::checkBuildOrder(root_, readMap()), std::vector<std::string>{c.expected}) << c.text;
        if (existed)
            write(c.file, before);
        else
            fs::remove(file);
    }
}

// No case restores the README, since each writes it whole and the last part deletes it. The
// returned map is ignored; only the problems count.
TEST_F(HouseTree, AReadmeWithoutAMapIsReported) {
    const BuildCase cases[] = {
        {"README.md", "# a house\n\n## Building\n", "README.md: has no \"## Layout\" section"},
        {"README.md", "## Layout\n\nNo list.\n", "README.md: the Layout lists no library"},
        {"README.md", "## Layout\n\n- `base/`: one.\n\nRooms:\n\n- `other/room/`: none.\n",
         "README.md: the room other/room belongs to no listed library"},
    };
    for (const BuildCase& c : cases) {
        write(c.file, c.text);
        std::vector<std::string> problems;
        house::readHouseMap(root_, problems);
        EXPECT_EQ(problems, std::vector<std::string>{c.expected}) << c.text;
    }
    fs::remove(root_ / "README.md");
    std::vector<std::string> problems;
    house::readHouseMap(root_, problems);
    EXPECT_EQ(problems, std::vector<std::string>{"README.md: cannot be read"});
}

}  // namespace
