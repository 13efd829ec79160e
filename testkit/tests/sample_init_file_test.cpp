// The sample world's start-up file as the interpreter's kernel runs it in
// the world's folder: the expander it installs rewrites the derived forms
// of every later top-level form, the list procedures it defines answer,
// and the data files it reads are counted entry by entry, a faulty entry
// named.
#include <gtest/gtest.h>

#include <string>

#include "scheme/scheme_environment.h"
#include "scheme/scheme_kernel.h"
#include "scheme/scheme_pair.h"
#include "scheme/scheme_port.h"
#include "scheme/scheme_procedure.h"
#include "scheme/scheme_reader.h"
#include "scheme/tests/scheme_eval_support.h"
#include "testkit/sample_init_file.h"
#include "testkit/sample_world.h"
#include "testkit/temp_dir.h"

namespace {

// Only the value is wanted; depth and position are there because the environment's own lookup
// takes them, and are dropped.
SchemeRef lookup(const SchemeRef& environment, const char* name) {
    int depth = 0;
    int position = -1;
    return static_cast<SchemeEnvironment*>(environment.object())
        ->lookup(makeIdentifier(name), depth, position);
}

// Evaluates each datum of the text in turn and shows the last result. Definitions stay in the
// kernel, so a later call with the same kernel can use them.
std::string show(SchemeKernel& kernel, const std::string& text) {
    SchemeRef result;
    for (const SchemeRef& datum : schemetest::readAll(kernel, text)) result = kernel.evaluate(datum);
    return schemetest::compact(schemetest::written(kernel, result));
}

// The entries of a data file as the simulation's reader sees them.
int entriesOf(SchemeKernel& kernel, const char* file) {
    SchemePortPtr port = makeFilePort(file, kPortRead);
    // -1 tells a file that did not open from one whose datum has no entries, which gives 0.
    if (port->openFailed()) return -1;
    SchemeRef list = readDatum(kernel, port);
    int n = 0;
    // The whole file is one list, so a single datum is read and its pairs are walked; the end of
    // the list is no pair and is not counted.
    for (; list.typeFlags() == kTypePair; list = static_cast<const SchemePair*>(list.object())->cdr()) ++n;
    return n;
}

// Each test gets its own sample world. The folder is a member, so it is made and entered before
// SetUp writes into it, and it outlives the kernel, which is local to the test body.
class SampleInitFile : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running against a half-written world.
    void SetUp() override { ASSERT_TRUE(testkit::writeSampleWorld(dir.path())); }
    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
};

TEST_F(SampleInitFile, InstallsAnExpanderThatEveryLaterTopLevelFormPassesThrough) {
    // Making the kernel is enough to have the start-up file run: no test loads it, so the world
    // must already be in the working folder.
    SchemeKernel kernel;
    const SchemeRef expander = lookup(kernel.interactionEnvironment(), "internal-macro-expand");
    // An assertion rather than an expectation, because the cast on the next line relies on this
    // type.
    ASSERT_EQ(expander.type(), kTypeClosure);
    EXPECT_EQ(static_cast<SchemeClosure*>(expander.object())->kind(), SchemeClosure::kLambda);
    struct Case {
        const char* text;
        const char* shown;
    };
    // The cases share one kernel and run in order: `twice-all` is defined by one and called by the
    // next. In `(or 4 (car '()))` the second part would fail if evaluated, so the 4 also shows
    // that `or` stops early.
    const Case cases[] = {
        {"(let ((a 1) (b 2)) (list b a))", "(2 1)"},
        {"(let* ((a 1) (b (+ a 1))) (list a b))", "(1 2)"},
        {"(let loop ((k 0) (acc '())) (if (= k 3) acc (loop (+ k 1) (cons k acc))))", "(2 1 0)"},
        {"(letrec ((even (lambda (n) (if (= n 0) #t (odd (- n 1))))) (odd (lambda (n) (if (= n 0) #f "
         "(even (- n 1)))))) (list (even 4) (odd 4)))",
         "(#t #f)"},
        {"(cond ((= 1 2) 'a) ((= 1 1) 'b) (else 'c))", "b"},
        {"(cond ((= 1 2) 'a) (else 'c))", "c"},
        {"(list (and) (and 1 2) (and #f 2) (or) (or #f 3) (or 4 (car '())))", "(#t 2 #f #f 3 4)"},
        {"(list (when (= 1 1) 'yes) (unless (= 1 1) 'no))", "(yes #f)"},
        // A quoted form is data, not a form to rewrite.
        {"'(let ((a 1)) a)", "(let ((a 1)) a)"},
        // Forms nested in a definition are rewritten too.
        {"(define (twice-all items) (map (lambda (x) (let ((y (* 2 x))) y)) items))", "#<unspecified>"},
        {"(twice-all '(1 2 3))", "(2 4 6)"},
        {"(list (length '(a b c)) (append '(1 2) '(3)) (list-ref '(a b c) 2) (assq 'b '((a 1) (b 2))))",
         "(3 (1 2 3) c (b 2))"},
        {"(list (member \"b\" '(\"a\" \"b\")) (memq 'z '(a b)) (filter (lambda (x) (< x 2)) '(0 1 2 3)))",
         "((\"b\") #f (0 1))"},
        {"(list (abs -3) (max 2 5) (min 2 5) (vector->list (list->vector '(1 2))))", "(3 5 2 (1 2))"},
    };
    for (const Case& c : cases) EXPECT_EQ(show(kernel, c.text), c.shown) << c.text;
}

TEST_F(SampleInitFile, CountsTheEntriesOfTheDataFilesTheSimulationReads) {
    SchemeKernel kernel;
    const SchemeRef data = lookup(kernel.interactionEnvironment(), testkit::kStartUpDataName);
    // Stops here if the name is not bound to a list, since the comparison below would then say
    // little about the cause.
    ASSERT_EQ(data.type(), kTypePair) << "the start-up file did not run to its end";
    // In the order the start-up file lists them, as the comparison is made on the written text.
    const char* files[] = {"ms.sch",       "vd.sch",        "names.sch",      "merchandise.sch",
                           "restable.sch", "evehicles.sch", "etrashboxes.sch"};
    std::string expected = "(";
    for (const char* file : files) {
        // Counted afresh by the C++ reader, so the start-up file's own counts are checked against
        // a second source. Both -1 and 0 end the test.
        const int n = entriesOf(kernel, file);
        ASSERT_GT(n, 0) << file;
        // Builds dotted pairs as the writer shows them, such as ("ms.sch" . 3) for three entries;
        // the size is 1 only before the first pair, which therefore gets no leading space.
        expected +=
            std::string(expected.size() > 1 ? " " : "") + "(\"" + file + "\" . " + std::to_string(n) + ")";
    }
    expected += ")";
    EXPECT_EQ(schemetest::compact(schemetest::written(kernel, data)), expected);
    // An empty list of faults: every entry of the untouched files was accepted.
    EXPECT_TRUE(lookup(kernel.interactionEnvironment(), testkit::kStartUpFaultsName).isNull());
}

TEST_F(SampleInitFile, NamesADataFileWhoseEntryIsNoList) {
    std::string goods = dir.read("merchandise.sch");
    const std::size_t open = goods.find('(');
    ASSERT_NE(open, std::string::npos);
    // Placed just inside the first parenthesis, the bare symbol becomes the list's first entry:
    // "((a" turns into "( stray (a". The spaces keep it from joining its neighbours.
    goods.insert(open + 1, " stray ");
    dir.write("merchandise.sch", goods);
    // Made only after the file is changed, because the faults are gathered while the start-up file
    // runs.
    SchemeKernel kernel;
    EXPECT_EQ(schemetest::compact(schemetest::written(
                  kernel, lookup(kernel.interactionEnvironment(), testkit::kStartUpFaultsName))),
              "((\"merchandise.sch\" \"holds an entry that is no list\"))");
}

}  // namespace
