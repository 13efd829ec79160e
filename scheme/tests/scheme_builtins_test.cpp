// The builtins, group by group: what each yields and what a bad call
// reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scheme/scheme_builtins.h"
#include "scheme/scheme_kernel.h"
#include "scheme/scheme_number.h"
#include "scheme/scheme_pair.h"
#include "scheme/scheme_string.h"
#include "scheme_eval_support.h"

namespace {

using schemetest::EvalHarness;

// Evaluates small Scheme programs and compares the printed result or the reported message with
// literal text. Groups of independent calls are tables of Case rows run by runCases, which gives
// each row its own EvalHarness so that definitions and messages cannot leak from one to the next.
// Tests that build up state, such as circular lists or open ports, keep one harness across several
// evaluations, and its messages accumulate there. Where program text cannot easily express an
// operand, the test makes the references itself and calls the C++ function directly.
struct Case {
    const char* program;
    const char* printed;
    const char* message;  // the one evaluation message, or null for none
};

// The game's set of builtins is the default; the bitwise rows ask for the installer's.
void runCases(const std::vector<Case>& cases, SchemeBuiltinSet builtins = SchemeBuiltinSet::Game) {
    for (const Case& c : cases) {
        // Built inside the loop because the message count below is meant for this one program.
        EvalHarness h(builtins);
        // The program must run before the messages are fetched, since evaluating it is what
        // produces them.
        std::string printed = h.show(c.program);
        std::vector<std::string> messages = h.messages();
        if (c.message) {
            // An assertion, because messages[0] is read next. It leaves the whole function, so the
            // rows after a wrong count are not run; a mere text mismatch lets them go on. When a
            // message is expected the printed text is not compared, which is why such rows leave
            // it empty.
            ASSERT_EQ(messages.size(), 1u) << c.program << "\n" << h.errorText();
            EXPECT_EQ(messages[0], c.message) << c.program;
        } else {
            EXPECT_TRUE(messages.empty()) << c.program << "\n" << h.errorText();
            EXPECT_EQ(printed, c.printed) << c.program;
        }
    }
}

TEST(SchemeBuiltins, Numbers) {
    // Some rows pin behaviour that standard Scheme would not suggest. "integer?" is false even for
    // 3, and "floor" yields the empty list. Exactness follows the first argument: (+ #i1 2) gives
    // #i3 but (+ 1 #i2) gives 3, and (- #i5) gives an exact -5. Comparisons answer #f for a
    // non-number without a report, while (< 'a) is true because there is nothing to compare it
    // with. Arithmetic does report a non-number.
    runCases({
        {"(number? 1)", "#t", nullptr},
        {"(number? 'a)", "#f", nullptr},
        {"(complex? 1.5)", "#t", nullptr},
        {"(real? #i2)", "#t", nullptr},
        {"(rational? 'a)", "#f", nullptr},
        {"(integer? 3)", "#f", nullptr},
        {"(integer? 4)", "#f", nullptr},
        {"(exact? 1)", "#t", nullptr},
        {"(exact? #i1)", "#f", nullptr},
        {"(exact? 'a)", "#f", nullptr},
        {"(inexact? #i1)", "#t", nullptr},
        {"(number?)", "", "**** [033] Illegal number of arguments for embedded procedure number?"},
        {"(=)", "#t", nullptr},
        {"(< 'a)", "#t", nullptr},
        {"(< 1 2 3)", "#t", nullptr},
        {"(< 1 2 'a)", "#f", nullptr},
        {"(= 1 2 'a)", "#f", nullptr},
        {"(= 2 2.0)", "#t", nullptr},
        {"(> 3 2 2)", "#f", nullptr},
        {"(>= 3 2 2)", "#t", nullptr},
        {"(<= 1 1 2)", "#t", nullptr},
        {"(+)", "0", nullptr},
        {"(*)", "1", nullptr},
        {"(-)", "0", nullptr},
        {"(/)", "1", nullptr},
        {"(+ 1 2 3)", "6", nullptr},
        {"(- 10 1 2)", "7", nullptr},
        {"(- 5)", "-5", nullptr},
        {"(- #i5)", "-5", nullptr},
        {"(+ #i5)", "#i5", nullptr},
        {"(+ #i1 2)", "#i3", nullptr},
        {"(+ 1 #i2)", "3", nullptr},
        {"(* 2 3 4)", "24", nullptr},
        {"(/ 1 4)", "0.25", nullptr},
        {"(/ 4)", "0.25", nullptr},
        {"(+ 1 'a)", "", "**** [015] Non-Number argument to +"},
        {"(floor 2.5)", "()", nullptr},
        {"(atan2 1 2)", "()", nullptr},
        {"(floor 'a)", "", "**** [015] Non-Number argument to floor"},
        {"(floor 1 2)", "", "**** [033] Illegal number of arguments for embedded procedure floor"},
        {"(expt 2 3)", "", "**** [033] Illegal number of arguments for embedded procedure expt"},
        {"(quotent 7 2)", "()", nullptr},
        {"(make-rectangilar 1)", "()", nullptr},
        {"(number->string 42)", "\"42\"", nullptr},
        {"(number->string \"4\")", "", "**** [015] Non-Number argument to number->string"},
        {"(string->number \"17\")", "17", nullptr},
        {"(string->number 17)", "", "**** [015] Non-String argument to string->number"},
    });
}

TEST(SchemeBuiltins, ArithmeticReportsEveryBadArgumentAndDividesWithoutCheck) {
    EvalHarness h;
    h.eval("(+ 1 'a 'b)");
    // One message for each symbol: the addition goes on checking after the first bad argument.
    EXPECT_EQ(h.messages().size(), 2u);
    // A second harness, because the first already holds two messages and the division must be
    // shown to add none.
    EvalHarness d;
    // Dividing by zero gives a value that equals itself, as infinity does; a NaN would make this
    // comparison false.
    EXPECT_EQ(d.show("(= (/ 1 0) (/ 1 0))"), "#t");
    EXPECT_TRUE(d.messages().empty());
}

TEST(SchemeBuiltins, EquivalenceAndControl) {
    // The string rows fix how the predicates differ: "eq?" compares the text of two strings, case
    // included, while "eqv?" tells separate strings apart. (make-polar 1) yields the empty list,
    // so it does not equal 1. "not" answers #f for 0, the empty list and a string. The car-alias
    // rows show that a report names the procedure itself and not the variable it was called
    // through.
    runCases({
        {"(eqv? \"ab\" \"ab\")", "#f", nullptr},
        {"(eq? \"ab\" \"ab\")", "#t", nullptr},
        {"(eq? \"ab\" \"AB\")", "#f", nullptr},
        {"(eqv? 'Foo 'foo)", "#t", nullptr},
        {"(eqv? 2 2.0)", "#t", nullptr},
        {"(eqv? 1 (make-polar 1))", "#f", nullptr},
        {"(eqv? '() '())", "#t", nullptr},
        {"(eqv? '() 0)", "#f", nullptr},
        {"(eqv? #\\a #\\a)", "#t", nullptr},
        {"(eqv? (list 1) (list 1))", "#f", nullptr},
        {"(equal? (list 1 2) (list 1 2))", "#t", nullptr},
        {"(equal? (list 1 (list 2 \"x\")) (list 1 (list 2 \"x\")))", "#t", nullptr},
        {"(equal? (list 1 2) (list 1 3))", "#f", nullptr},
        {"(equal? (make-vector 0) (make-vector 0))", "#t", nullptr},
        {"(eqv? (make-vector 0) (make-vector 0))", "#f", nullptr},
        {"(equal? (make-vector 2 1) (make-vector 2 2))", "#f", nullptr},
        {"(eqv? 1)", "", "**** [033] Illegal number of arguments for embedded procedure eqv?"},
        {"(not 0)", "#f", nullptr},
        {"(not '())", "#f", nullptr},
        {"(not \"s\")", "#f", nullptr},
        {"(not (= 1 2))", "#t", nullptr},
        {"(procedure? car)", "#t", nullptr},
        {"(procedure? (lambda () 1))", "#t", nullptr},
        {"(procedure? 'car)", "#f", nullptr},
        {"(procedure? if)", "#f", nullptr},
        {"(eqv? (null-environment) (null-environment))", "#f", nullptr},
        {"(eqv? (interaction-environment 1 2) (interaction-environment))", "#t", nullptr},
        {"(internal-macro-expand '(a b))", "(a b)", nullptr},
        {"(exception 1 2)", "", "**** [001] Generic Scheme Exception"},
        {"(define car-alias car)\n(car-alias '(1 2))", "1", nullptr},
        {"(define car-alias car)\n(car-alias)", "",
         "**** [033] Illegal number of arguments for embedded procedure car"},
    });
}

TEST(SchemeBuiltins, EqualComparesDeepListsWithoutRecursion) {
    SchemeKernel kernel(nullptr, "no-init-file-here.sch");
    SchemeRef a = makeIntegerNumber(0, 1);
    SchemeRef b = makeIntegerNumber(0, 1);
    // Each step wraps the previous value in a new pair, giving 200000 levels; a comparison that
    // called itself once per level could exhaust the stack.
    for (int i = 0; i < 200000; ++i) {
        a = makePair(kernel, a, SchemeRef());
        b = makePair(kernel, b, SchemeRef());
    }
    EXPECT_EQ(equalValues(a, b), 1);
    // This chain starts from a pair holding 2 and so ends up one level deeper. The difference from
    // a lies at the very bottom, where a holds 1 and c still has a pair, so the answer 0 requires
    // walking all the way down.
    SchemeRef c = makePair(kernel, makeIntegerNumber(0, 2), SchemeRef());
    for (int i = 0; i < 200000; ++i) c = makePair(kernel, c, SchemeRef());
    EXPECT_EQ(equalValues(a, c), 0);
}

TEST(SchemeBuiltins, ExceptionKeepsItsArguments) {
    EvalHarness h;
    h.eval("(exception 1 2)");
    ASSERT_EQ(h.kernel().exceptionArguments().size(), 2u);
    // The arguments are kept in call order without the procedure itself, so index 1 is the second
    // one.
    EXPECT_EQ(schemetest::compact(schemetest::written(h.kernel(), h.kernel().exceptionArguments()[1])), "2");
}

TEST(SchemeBuiltins, PairsListsAndVectors) {
    // Indices are cut to whole numbers, so 1.9 selects element 1, the symbol b, and a vector of
    // two rejects both -1 and 2. Elements without a fill value are null and print as "()". The
    // mutators yield the empty list, so separate rows evaluate the variable afterwards to see the
    // change. The argument count is checked before the types: (vector-set! 1 2) reports the count
    // although 1 is no vector. The reports of "vector-set!" spell its name without the exclamation
    // mark.
    runCases({
        {"(pair? '(1))", "#t", nullptr},
        {"(pair? '())", "#f", nullptr},
        {"(cons 1 2)", "(1 . 2)", nullptr},
        {"(car '(1 2))", "1", nullptr},
        {"(cdr '(1 2))", "(2)", nullptr},
        {"(car '())", "", "**** [015] Non-Pair argument to car"},
        {"(car)", "", "**** [033] Illegal number of arguments for embedded procedure car"},
        {"(car '(1) '(2))", "", "**** [033] Illegal number of arguments for embedded procedure car"},
        {"(caar '((1) 2))", "1", nullptr},
        {"(cadr '(1 2))", "2", nullptr},
        {"(cdar '((1 3) 2))", "(3)", nullptr},
        {"(cddr '(1 2 3))", "(3)", nullptr},
        {"(cadr '(1))", "", "**** [015] Non-Pair argument to cadr"},
        {"(define p (list 1 2))\n(set-car! p 9)", "()", nullptr},
        {"(define p (list 1 2))\n(set-car! p 9)\np", "(9 2)", nullptr},
        {"(define p (list 1 2))\n(set-cdr! p 9)\np", "(1 . 9)", nullptr},
        {"(set-car! 1 2)", "", "**** [015] Non-Pair argument to set-car!"},
        {"(null? '())", "#t", nullptr},
        {"(null? 0)", "#f", nullptr},
        {"(list)", "()", nullptr},
        {"(list 1 2 3)", "(1 2 3)", nullptr},
        {"(reverse '(1 2 3))", "(3 2 1)", nullptr},
        {"(reverse '())", "()", nullptr},
        {"(reverse '(1 2 . 3))", "", "**** [010] Illegal arguments to reverse"},
        {"(vector? (make-vector 1))", "#t", nullptr},
        {"(vector? '(1))", "#f", nullptr},
        {"(make-vector 3)", "#(()()())", nullptr},
        {"(make-vector 2 'x)", "#(x x)", nullptr},
        {"(make-vector 2 'x 1)", "",
         "**** [033] Illegal number of arguments for embedded procedure make-vector"},
        {"(make-vector 'a)", "", "**** [021] Unsupported type make-vector"},
        {"(make-vector -1)", "", "**** [010] Illegal arguments to make-vector"},
        {"(list->vector '(1 2))", "#(1 2)", nullptr},
        {"(list->vector '())", "", "**** [021] Unsupported type list->vector"},
        {"(list->vector '(1 2 . 3))", "", "**** [017] Improper list supplied to list->vector"},
        {"(vector-length (make-vector 4))", "4", nullptr},
        {"(vector-length '(1))", "()", nullptr},
        {"(vector-ref (list->vector '(a b c)) 1.9)", "b", nullptr},
        {"(vector-ref (make-vector 2) -1)", "", "**** [023] Index out of range in vector-ref"},
        {"(vector-ref (make-vector 2) 2)", "", "**** [023] Index out of range in vector-ref"},
        {"(vector-ref '(1) 0)", "", "**** [010] Illegal arguments to vector-ref"},
        {"(define v (make-vector 2 0))\n(vector-set! v 1 'z)\nv", "#(0 z)", nullptr},
        {"(vector-set! (make-vector 2) 2 0)", "", "**** [023] Index out of range in vector-set"},
        {"(vector-set! 1 2 3)", "", "**** [010] Illegal arguments to vector-set"},
        {"(vector-set! 1 2)", "", "**** [033] Illegal number of arguments for embedded procedure vector-set"},
    });
}

TEST(SchemeBuiltins, SymbolsCharactersAndStrings) {
    // "string->symbol" folds case, so "ABC" gives the same symbol as 'abc. Numbers are cut, not
    // rounded: 65.9 becomes the character A and index 1.7 selects b in "abc". A wrong type is
    // treated differently from one builtin to another: "char->integer" and "string-length" quietly
    // yield the empty list, while "string-ref" and "string-append" report it. "string-append"
    // takes exactly two strings.
    runCases({
        {"(symbol? 'a)", "#t", nullptr},
        {"(symbol? \"a\")", "#f", nullptr},
        {"(symbol->string 'abc)", "\"abc\"", nullptr},
        {"(symbol->string \"abc\")", "", "**** [015] Non-Identifier argument to symbol->string"},
        {"(eqv? (string->symbol \"ABC\") 'abc)", "#t", nullptr},
        {"(string->symbol 'a)", "", "**** [015] Non-String argument to string->symbol"},
        {"(char? #\\a)", "#t", nullptr},
        {"(char=? #\\a 97)", "#f", nullptr},
        {"(char<? #\\a #\\b)", "#t", nullptr},
        {"(char>=? #\\a #\\b)", "#f", nullptr},
        {"(char->integer #\\A)", "65", nullptr},
        {"(char->integer \"A\")", "()", nullptr},
        {"(integer->char 65.9)", "#\\A", nullptr},
        {"(integer->char 'a)", "()", nullptr},
        {"(string-length (make-string 3))", "3", nullptr},
        {"(equal? (make-string 3) \"   \")", "#t", nullptr},
        {"(make-string 2 #\\a)", "\"aa\"", nullptr},
        {"(make-string 2 1)", "", "**** [015] Non-Char argument to make-string"},
        {"(make-string 'a)", "", "**** [021] Unsupported type make-string"},
        {"(make-string)", "", "**** [033] Illegal number of arguments for embedded procedure make-string"},
        {"(make-string 1 #\\a 2)", "",
         "**** [033] Illegal number of arguments for embedded procedure make-string"},
        {"(string? \"a\")", "#t", nullptr},
        {"(string-length 'a)", "()", nullptr},
        {"(string-ref \"abc\" 1.7)", "#\\b", nullptr},
        {"(string-ref \"abc\" 3)", "", "**** [023] Index out of range in string-ref"},
        {"(string-ref \"abc\" -1)", "", "**** [023] Index out of range in string-ref"},
        {"(string-ref 'abc 1)", "", "**** [010] Illegal arguments to string-ref"},
        {"(define s (make-string 2 #\\a))\n(string-set! s 0 #\\x)", "()", nullptr},
        {"(define s (make-string 2 #\\a))\n(string-set! s 0 #\\x)\ns", "\"xa\"", nullptr},
        {"(string-set! \"ab\" 5 #\\x)", "", "**** [023] Index out of range in string-set!"},
        {"(string-append \"ab\" \"cd\")", "\"abcd\"", nullptr},
        {"(string-append \"ab\" \"cd\" \"e\")", "",
         "**** [033] Illegal number of arguments for embedded procedure string-append"},
        {"(string-append \"ab\" 1)", "", "**** [010] Illegal arguments to string-append"},
    });
}

TEST(SchemeBuiltins, HighStringBytesAreNegativeCharacters) {
    EvalHarness h;
    // The string stores 233 as one byte, which is read back as a signed character: 233 - 256 is
    // -23. That also places it before "a", whose code is 97.
    h.eval("(define s (make-string 1 (integer->char 233)))");
    EXPECT_EQ(h.show("(char->integer (string-ref s 0))"), "-23");
    EXPECT_EQ(h.show("(char<? (string-ref s 0) #\\a)"), "#t");
}

TEST(SchemeBuiltins, Ports) {
    // The test enters the temporary directory, so the plain file names in the programs resolve
    // there and missing.txt is not found.
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    // Written before any row runs. The rows take it apart in order: x, then y, then the list (a
    // b). Each row opens the file anew and so starts at x again.
    dir.write("in.txt", "xy (a b)\n");
    // The order of checks shows in the "write-char" rows: (write-char 1 2 3) complains about the
    // non-character although the count is wrong too, whereas a good character and port with a
    // third argument report the count. "read-char" on a non-port yields the empty list silently,
    // while "peek-char" reports it. "eof-object?" is true for 5 as well as for the empty list.
    runCases({
        {"(eof-object? 5)", "#t", nullptr},
        {"(eof-object? '())", "#t", nullptr},
        {"(eof-object? #\\a)", "#f", nullptr},
        {"(input-port? (open-input-file \"in.txt\"))", "#f", nullptr},
        {"(output-port? (current-output-port))", "#f", nullptr},
        {"(eqv? (current-output-port 1 2) (current-output-port))", "#t", nullptr},
        {"(open-input-file 5)", "", "**** [015] Non-String argument to open-input-file"},
        {"(open-input-file \"missing.txt\")", "", "**** [008] Can not open file missing.txt"},
        {"(read-char (open-input-file \"in.txt\"))", "#\\x", nullptr},
        {"(define p (open-input-file \"in.txt\"))\n(read-char p)\n(peek-char p)", "#\\y", nullptr},
        {"(define p (open-input-file \"in.txt\"))\n(read-char p)\n(read-char p)\n(read p)", "(a b)", nullptr},
        {"(close-input-port (open-input-file \"in.txt\"))", "()", nullptr},
        {"(read-char 5)", "()", nullptr},
        {"(read-char 5 6)", "", "**** [033] Illegal number of arguments for embedded procedure read-char"},
        {"(peek-char 5)", "", "**** [015] Non-Port argument to peek-char"},
        {"(char-ready? (open-input-file \"in.txt\"))", "#t", nullptr},
        {"(write-char 1 2 3)", "", "**** [015] Non-Char argument to write-char"},
        {"(write-char #\\a 2)", "", "**** [015] Non-Port argument to write-char"},
        {"(write-char #\\a (current-output-port) 3)", "",
         "**** [033] Illegal number of arguments for embedded procedure write-char"},
        {"(write)", "", "**** [033] Illegal number of arguments for embedded procedure write"},
        {"(write 1 (current-output-port) 1)", "",
         "**** [033] Illegal number of arguments for embedded procedure write"},
    });
}

TEST(SchemeBuiltins, WritersTargetTheCurrentOutputPortOrTheGivenOne) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    // Declared after the directory and therefore destroyed before it, so the interpreter is gone
    // when the directory is cleaned up.
    EvalHarness h;
    // The second argument is not a port, so the text goes to the current output port, without a
    // report.
    h.eval("(write 'x 5)");
    h.eval("(write-char #\\z)");
    EXPECT_TRUE(h.messages().empty());
    EXPECT_EQ(schemetest::compact(h.outputText()), "x z");
    h.eval("(define p (open-output-file \"out.txt\"))");
    h.eval("(write '(1 2) p)");
    h.eval("(write-char #\\! p)");
    // Closing comes before the file is read, so that everything written to it has arrived. The
    // same builtin closes output ports too.
    h.eval("(close-input-port p)");
    EXPECT_EQ(schemetest::compact(dir.read("out.txt")), "(1 2)!");
    // Three arguments are one too many, so nothing is written; the output below is still just "x
    // z".
    h.eval("(write 'y p 1)");
    EXPECT_EQ(schemetest::compact(h.outputText()), "x z");
}

TEST(SchemeBuiltins, WriteRefusesCircularAndOverDeepData) {
    EvalHarness h;
    h.eval("(define p (list 1 2))");
    // (cdr p) is the last pair, so the list now runs 1 2 1 2 without end.
    h.eval("(set-cdr! (cdr p) p)");
    h.eval("(write p)");
    // Wraps acc in n one-element lists, so (nest 1001 1) is finite but 1001 levels deep and tests
    // the depth limit apart from the cycle check.
    h.eval("(define (nest n acc) (if (= n 0) acc (nest (- n 1) (list acc))))");
    h.eval("(write (nest 1001 1))");
    // Both refusals are counted together because one harness gathers them; the count is asserted
    // before the entries are read.
    ASSERT_EQ(h.messages().size(), 2u);
    EXPECT_EQ(h.messages()[0], "**** [010] Illegal arguments to write");
    EXPECT_EQ(h.messages()[1], "**** [010] Illegal arguments to write");
    // Opens the circle again, so the list is an ordinary one when the harness is torn down.
    h.eval("(set-cdr! (cdr p) '())");
}

TEST(SchemeBuiltins, CircularListsAreReportedNotWalkedForever) {
    EvalHarness h;
    h.eval("(define p (list 1 2 3))");
    // The third pair now points back to the second: 1, then 2 3 2 3 and so on. The first pair is
    // outside the circle, so a check that only waits to meet the head again would never end.
    h.eval("(set-cdr! (cddr p) (cdr p))");
    h.eval("(reverse p)");
    h.eval("(list->vector p)");
    h.eval("(apply + p)");
    ASSERT_EQ(h.messages().size(), 3u);
    EXPECT_EQ(h.messages()[0], "**** [010] Illegal arguments to reverse");
    EXPECT_EQ(h.messages()[1], "**** [017] Improper list supplied to list->vector");
    EXPECT_EQ(h.messages()[2], "**** [025] The last argument to apply is not a proper list");
    // With the circle opened the list is 1 2 3 again, and the sum 6 shows that the refused calls
    // left its elements and their order intact.
    h.eval("(set-cdr! (cddr p) '())");
    EXPECT_EQ(h.show("(apply + p)"), "6");
}

// "equal?" walks circular structures side by side and ends: equal when no
// difference is found however far they are followed.
TEST(SchemeBuiltins, EqualOfCircularStructuresEnds) {
    EvalHarness h;
    h.eval("(define (last-pair l) (if (pair? (cdr l)) (last-pair (cdr l)) l))");
    // Links the last pair to the first and returns the list. The argument must be a non-empty
    // proper list, or last-pair would fail or not end.
    h.eval("(define (close l) (set-cdr! (last-pair l) l) l)");
    // (apply list items) makes a new list before it is closed, so two calls with the same numbers
    // share no pairs and "equal?" cannot settle the matter by identity.
    h.eval("(define (cycle . items) (close (apply list items)))");
    // a and b become lists whose first element is the list itself, and v and w hold themselves at
    // index 1, so the cycles here run through elements and not through the chain of a list.
    for (const char* step : {"(define a (list 1))", "(define b (list 1))", "(set-car! a a)", "(set-car! b b)",
                             "(define v (make-vector 2 0))", "(define w (make-vector 2 0))",
                             "(vector-set! v 1 v)", "(vector-set! w 1 w)"})
        h.eval(step);
    // Puts the numbers n down to 1 in front of the tail, so the circle begins only after 6000
    // ordinary pairs.
    h.eval("(define (long-tail n tail) (if (= n 0) tail (cons n (long-tail (- n 1) tail))))");
    // Circles of different length can be equal: (cycle 1 1) and (cycle 1 1 1) both unroll to
    // endless ones. (cycle 1 2) and (cycle 1 2 1) agree for three elements and part at the fourth,
    // 2 against 1. In the unequal long-tail row the first difference, b against c, is element
    // 6002, so giving up early with "equal" would be noticed.
    const struct {
        const char* expression;
        const char* result;
    } cases[] = {
        {"(equal? (cycle 1 2 3) (cycle 1 2 3))", "#t"},
        {"(equal? (cycle 1 2 3) (cycle 1 2 4))", "#f"},
        {"(equal? (cycle 1 1) (cycle 1 1 1))", "#t"},
        {"(equal? (cycle 1 2) (cycle 1 2 1))", "#f"},
        {"(equal? (long-tail 6000 (cycle 'a 'b)) (long-tail 6000 (cycle 'a 'b)))", "#t"},
        {"(equal? (long-tail 6000 (cycle 'a 'b)) (long-tail 6000 (cycle 'a 'c)))", "#f"},
        {"(equal? a b)", "#t"},
        {"(equal? v w)", "#t"},
    };
    for (const auto& c : cases) EXPECT_EQ(h.show(c.expression), c.result) << c.expression;
    EXPECT_TRUE(h.messages().empty()) << h.errorText();
}

// The installer's two bitwise builtins: only its kernel binds them, and a
// bad argument is reported and left out of the result.
TEST(SchemeBuiltins, BitwiseBuiltinsOfTheInstaller) {
    // In binary, 12 is 1100 and 10 is 1010: "and" leaves 1000, which is 8, and "or" with 1 added
    // gives 1111, which is 15. Fractions are cut first, so 2.9 and 4.2 combine as 2 and 4 to 6.
    // Without arguments both yield 0, even "and", where all bits set might be expected. An inexact
    // first argument makes the result inexact.
    runCases(
        {
            {"(bitwise-or)", "0", nullptr},
            {"(bitwise-and)", "0", nullptr},
            {"(bitwise-or 5)", "5", nullptr},
            {"(bitwise-and #i7)", "#i7", nullptr},
            {"(bitwise-and 12 10)", "8", nullptr},
            {"(bitwise-or 12 10 1)", "15", nullptr},
            {"(bitwise-or 2.9 4.2)", "6", nullptr},
            {"(bitwise-or #i1 2)", "#i3", nullptr},
            {"(bitwise-or 1 \"a\")", "", "**** [015] Non-Number argument to bitwise-or"},
            {"(bitwise-and 'x)", "", "**** [015] Non-Number argument to bitwise-and"},
        },
        SchemeBuiltinSet::Installer);

    // In the game's set the name is not bound at all, so the call fails as an unbound variable and
    // not as a bad argument.
    EvalHarness game;
    game.eval("(bitwise-or 1 2)");
    ASSERT_EQ(game.messages().size(), 1u);
    EXPECT_EQ(game.messages()[0], "**** [032] Unbound variable: bitwise-or");

    // Results are 32-bit words read as unsigned values; parts beyond 32
    // bits wrap, and the imaginary parts combine alike.
    EvalHarness h(SchemeBuiltinSet::Installer);
    // A null reference for slot 0 of the argument vector, which the builtins skip: it is neither
    // combined nor reported as a non-number.
    const SchemeRef self;
    struct Direct {
        bool isOr;
        std::vector<SchemeRef> arguments;
        double real;
        double imaginary;
    };
    // -1 becomes 4294967295 as an unsigned word. 2^32 + 255 wraps to 255, and 255 & 15 is 15. For
    // 6+3i and 3+5i the parts combine separately: 6 & 3 is 2 and 3 & 5 is 1. A string between 1
    // and 2 is left out, giving 3, and a string alone gives the same 0 as no arguments.
    const Direct cases[] = {
        {true, {makeIntegerNumber(0, -1), makeIntegerNumber(0, 0)}, 4294967295.0, 0},
        {false, {makeNumber(0, 4294967296.0 + 255), makeIntegerNumber(0, 15)}, 15, 0},
        {false, {makeNumber(0, 6, 3), makeNumber(0, 3, 5)}, 2, 1},
        {true, {makeNumber(0, 1e300), makeIntegerNumber(0, 1)}, 4294967295.0, 0},
        {true, {makeIntegerNumber(0, 1), makeString("a"), makeIntegerNumber(0, 2)}, 3, 0},
        {true, {makeString("a")}, 0, 0},
    };
    for (const Direct& c : cases) {
        std::vector<SchemeRef> values{self};
        values.insert(values.end(), c.arguments.begin(), c.arguments.end());
        SchemeRef result = c.isOr ? schemebuiltins::bitwiseOr(h.kernel(), values)
                                  : schemebuiltins::bitwiseAnd(h.kernel(), values);
        // Must hold before the cast below, which is valid for number objects only.
        ASSERT_EQ(result.type(), kTypeNumber);
        const auto* number = static_cast<const SchemeNumber*>(result.object());
        EXPECT_EQ(number->real, c.real);
        EXPECT_EQ(number->imaginary, c.imaginary);
    }
    EXPECT_EQ(h.messages().size(), 2u);  // the two strings
}

// Each number operation that yields the empty list, with the number of
// arguments it takes: its own name in its reports, its own count ("expt",
// "make-rectangilar" and "make-polar" take one, not two).
struct EmptyListOperation {
    const char* name;
    int arguments;
};
constexpr EmptyListOperation kEmptyListOperations[] = {
    {"quotent", 2},
    {"reminder", 2},
    {"modulo", 2},
    {"atan2", 2},
    {"numerator", 1},
    {"denominator", 1},
    {"floor", 1},
    {"ceiling", 1},
    {"truncate", 1},
    {"round", 1},
    {"exp", 1},
    {"log", 1},
    {"sin", 1},
    {"cos", 1},
    {"tan", 1},
    {"asin", 1},
    {"acos", 1},
    {"atan", 1},
    {"sqrt", 1},
    {"expt", 1},
    {"make-rectangilar", 1},
    {"make-polar", 1},
    {"real-part", 1},
    {"imag-part", 1},
    {"magnitude", 1},
    {"angle", 1},
    {"exact->inexact", 1},
    {"inexact->exact", 1},
};

TEST(SchemeBuiltins, EveryNumberOperationOfTheEmptyListChecksItsOwnCountAndArguments) {
    for (const EmptyListOperation& op : kEmptyListOperations) {
        const std::string name = op.name;
        const bool one = op.arguments == 1;
        // Three programs are made per operation. For "modulo" they are (modulo 7 #i2), which is
        // valid, (modulo 1), which is one argument short, and (modulo 1 'a), whose last argument
        // is no number. One-argument operations get one argument too many and a string instead.
        struct {
            std::string program;
            std::string message;  // empty: yields the empty list without a report
        } const calls[] = {
            {"(" + name + (one ? " #i2.5)" : " 7 #i2)"), ""},
            {"(" + name + (one ? " 1 2)" : " 1)"),
             "**** [033] Illegal number of arguments for embedded procedure " + name},
            {"(" + name + (one ? " \"1\")" : " 1 'a)"), "**** [015] Non-Number argument to " + name},
        };
        for (const auto& call : calls) {
            // A new harness per call, since exactly one message, or none, is expected from each.
            EvalHarness h;
            const std::string printed = h.show(call.program);
            const std::vector<std::string> messages = h.messages();
            if (call.message.empty()) {
                EXPECT_TRUE(messages.empty()) << call.program << "\n" << h.errorText();
                EXPECT_EQ(printed, "()") << call.program;
            } else {
                // Asserted because messages[0] follows; a wrong count ends the whole test, so the
                // operations after it are not tried.
                ASSERT_EQ(messages.size(), 1u) << call.program << "\n" << h.errorText();
                EXPECT_EQ(messages[0], call.message) << call.program;
            }
        }
    }
}

// The character comparisons: each relation at a smaller, an equal and a
// greater second character, and false for anything but two characters.
TEST(SchemeBuiltins, CharacterComparisonsKeepTheirOwnRelation) {
    // Each of the first five rows compares a, b and c with b, that is smaller, equal and greater.
    // The five relations give five different triples, "#t #f #f" for "char<?" and "#t #t #f" for
    // "char<=?", so any two exchanged relations would show up. (char>? #\b 97) is false although b
    // has code 98: a number is not taken as a character, and no report is made.
    runCases({
        {"(list (char=? #\\a #\\b) (char=? #\\b #\\b) (char=? #\\c #\\b))", "(#f #t #f)", nullptr},
        {"(list (char<? #\\a #\\b) (char<? #\\b #\\b) (char<? #\\c #\\b))", "(#t #f #f)", nullptr},
        {"(list (char>? #\\a #\\b) (char>? #\\b #\\b) (char>? #\\c #\\b))", "(#f #f #t)", nullptr},
        {"(list (char<=? #\\a #\\b) (char<=? #\\b #\\b) (char<=? #\\c #\\b))", "(#t #t #f)", nullptr},
        {"(list (char>=? #\\a #\\b) (char>=? #\\b #\\b) (char>=? #\\c #\\b))", "(#f #t #t)", nullptr},
        {"(char>? #\\b 97)", "#f", nullptr},
        {"(char<=? \"a\" #\\b)", "#f", nullptr},
        {"(char>? #\\b)", "", "**** [033] Illegal number of arguments for embedded procedure char>?"},
        {"(char<=? #\\a #\\b #\\c)", "",
         "**** [033] Illegal number of arguments for embedded procedure char<=?"},
    });
}

}  // namespace
