// The evaluator: special forms, closures, tail calls, continuations and
// evaluation errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scheme/scheme_kernel.h"
#include "scheme_eval_support.h"

namespace scheme_evaluator_test {

using schemetest::EvalHarness;

// Runs Scheme source text through a fresh kernel and compares what comes out: the printed form of
// the last result, or the messages captured from the error port. Table-driven tests build a new
// harness for each row, while the others keep one harness over several forms to show what survives
// from one to the next. Frame and step limits serve as measuring tools as well as subjects: a loop
// that finishes under a small frame limit cannot be stacking frames, and the smallest sufficient
// step limit gives the cost of a round.
struct Case {
    const char* program;
    const char* printed;
};

TEST(SchemeEvaluator, SpecialFormsAndClosures) {
    // Several rows pin down less obvious rules. The empty list counts as true in a test. Special
    // forms are ordinary values found by name, so they can be taken out of a list, and redefining
    // if as list makes (if #f 1 2) build a list. A free name is looked up when the call runs: g
    // returns second once h has been redefined. The counter prints 2 because both calls of c share
    // the frame that make-counter left behind.
    const Case cases[] = {
        {"(quote (a b))", "(a b)"},
        {"'x", "x"},
        {"(if '() 1 2)", "1"},
        {"(if #f 1 2)", "2"},
        {"(if #f 1)", "#<unspecified>"},
        {"(define x 5)", "#<unspecified>"},
        {"(define x 5)\n(set! x 6)", "#<unspecified>"},
        {"(define x 5)\n(set! x 6)\nx", "6"},
        {"((lambda (a . rest) rest) 1 2 3)", "(2 3)"},
        {"((lambda args args))", "()"},
        {"((lambda args args) 1 2)", "(1 2)"},
        {"((lambda (a b) (+ a b)) 1 2)", "3"},
        {"(define (f x) (define y (* x 2)) (+ x y))\n(f 4)", "12"},
        {"(begin 1 2 3)", "3"},
        {"(begin)", "#<unspecified>"},
        {"(list (begin) 1)", "(#<unspecified> 1)"},
        {"(apply + 1 2 '(3 4))", "10"},
        {"(apply list '())", "()"},
        {"(eval '(+ 1 2) (interaction-environment))", "3"},
        {"(eval 7 '())", "7"},
        {"(define (make-counter) (define n 0) (lambda () (set! n (+ n 1)) n))"
         "\n(define c (make-counter))\n(c)\n(c)",
         "2"},
        {"(define (g) (h 1))\n(define (h x) (list x 'first))\n(g)\n(define (h x) (list x 'second))\n(g)",
         "(1 second)"},
        {"((car (list if)) #f 1 2)", "2"},
        {"(define if list)\n(if #f 1 2)", "(#f 1 2)"},
    };
    for (const Case& c : cases) {
        // A new kernel for each row is required, since rows redefine global names, among them if,
        // which would change the meaning of later programs.
        EvalHarness h;
        EXPECT_EQ(h.show(c.program), c.printed) << c.program;
        EXPECT_TRUE(h.messages().empty()) << c.program << "\n" << h.errorText();
    }
}

TEST(SchemeEvaluator, ErrorsAreReportedAndAbandonTheForm) {
    struct ErrorCase {
        const char* program;
        const char* message;
    };
    // An empty list given to eval acts as an environment without bindings, so even car is unbound
    // there, although a constant such as 7 still evaluates in it. For apply, a last argument of 2
    // and the dotted (1 . 2) are both rejected, as only a list ending in () can be spread into
    // arguments.
    const ErrorCase cases[] = {
        {"((lambda (a b) a) 1)", "**** [027] Not enough arguments for closure"},
        {"((lambda (a) a) 1 2)", "**** [028] Extra arguments for closure"},
        {"((lambda (a 5) a) 1 2)", "**** [026] The closure has malformed argument list"},
        {"((lambda 5 1) 1)", "**** [026] The closure has malformed argument list"},
        {"(set! y 1)", "**** [032] Unbound variable: y"},
        {"undefined-name", "**** [032] Unbound variable: undefined-name"},
        {"(car undefined-name)", "**** [032] Unbound variable: undefined-name"},
        {"(apply + 1 2)", "**** [025] The last argument to apply is not a proper list"},
        {"(apply + '(1 . 2))", "**** [025] The last argument to apply is not a proper list"},
        {"(#t 1)", "**** [029] Illegal head <IMMEDIATE>"},
        {"(5 1)", "**** [029] Illegal head Number"},
        {"(\"s\")", "**** [029] Illegal head String"},
        {"(() 1)", "**** [031] () as a form head"},
        {"((car (list '())) 1)", "**** [031] () as a form head"},
        {"(quote)", "**** [020] Syntax error quote needs a datum"},
        {"(if)", "**** [020] Syntax error if needs a test"},
        {"(lambda)", "**** [020] Syntax error lambda needs parameters"},
        {"((lambda (x)) 1)", "**** [020] Syntax error lambda without body"},
        {"(set! x)", "**** [020] Syntax error set! needs a name and a value"},
        {"(define)", "**** [020] Syntax error define needs a name and a value"},
        {"(define 5 1)", "**** [020] Syntax error define needs an identifier"},
        {"(define (5 a) 1)", "**** [020] Syntax error define needs an identifier"},
        {"(eval 1)", "**** [020] Syntax error eval needs an expression and an environment"},
        {"(eval 1 2)", "**** [015] Non-Environment argument to eval"},
        {"(eval 'car '())", "**** [032] Unbound variable: car"},
        {"(apply)", "**** [020] Syntax error apply needs a procedure and a list"},
        {"(apply if '(#t 1 2))", "**** [020] Syntax error apply of a special form"},
        {"(call-with-current-continuation (lambda (k) (k)))",
         "**** [020] Syntax error continuation called without a value"},
    };
    for (const ErrorCase& c : cases) {
        EvalHarness h;
        SchemeRef result = h.eval(c.program);
        // This has to be an assertion that stops the test, because the next line indexes the first
        // message and would read past an empty vector.
        ASSERT_EQ(h.messages().size(), 1u) << c.program << "\n" << h.errorText();
        EXPECT_EQ(h.messages()[0], c.message) << c.program;
        EXPECT_EQ(result.type(), kTypeUnspecified) << c.program;
        // The kernel goes on: the next form evaluates normally.
        EXPECT_EQ(h.show("(+ 1 1)"), "2") << c.program;
        // The count must still be one: the list accumulates over the life of the harness, so a
        // second entry would mean that the follow-up form reported an error too.
        EXPECT_EQ(h.messages().size(), 1u) << c.program;
    }
}

TEST(SchemeEvaluator, ErrorTextSurroundsAStackTraceOfEveryFrame) {
    EvalHarness h;
    h.eval("(define (f x) (+ 1 (car x)))");
    h.eval("(f 5)");
    std::string text = h.errorText();
    const std::string message = "**** [015] Non-Pair argument to car\n";
    ASSERT_EQ(text.substr(0, message.size()), message);
    // Guards the unsigned subtraction below: with text shorter than two messages, the length of
    // the trace would wrap around to a huge number.
    ASSERT_GE(text.size(), 2 * message.size());
    EXPECT_EQ(text.substr(text.size() - message.size()), message);
    std::string trace = text.substr(message.size(), text.size() - 2 * message.size());
    // The 14 characters are the line break pair plus the twelve of the heading.
    EXPECT_EQ(trace.substr(0, 14), "\r\nSTACK TRACE:");
    // The call of car, the (+ 1 ...) waiting for it, and the collector.
    std::string rule = "\r\n" + std::string(61, '-') + "\r\nreturned:";
    std::size_t blocks = 0;
    for (std::size_t at = trace.find(rule); at != std::string::npos; at = trace.find(rule, at + 1)) ++blocks;
    // The call (f 5) has no block of its own: the body of f is in tail position, so the addition
    // has taken its place by the time car fails.
    EXPECT_EQ(blocks, 3u);
    EXPECT_NE(trace.find("#<closure car >"), std::string::npos);
    EXPECT_NE(trace.find("\r\nform:\r\n"), std::string::npos);
}

TEST(SchemeEvaluator, TailCallsRunInConstantFrameSpace) {
    EvalHarness h;
    // Sixteen frames against 100000 rounds: a single frame left behind per round would hit the
    // limit almost at once. The second loop makes its call as the last form of a begin inside an
    // if, so both forms must pass the tail position on.
    h.kernel().setFrameLimit(16);
    EXPECT_EQ(h.show("(define (loop n) (if (= n 0) 'done (loop (- n 1))))\n(loop 100000)"), "done");
    EXPECT_EQ(
        h.show(
            "(define (count n acc) (if (= n 0) acc (begin 0 (count (- n 1) (+ acc 1)))))\n(count 10000 0)"),
        "10000");
    EXPECT_TRUE(h.messages().empty()) << h.errorText();
}

// A procedure that calls itself in tail position with simple arguments
// binds them in the frame it is done with; these loops show every case in
// which that frame must not be taken, or the values must still come out
// as a new frame would give them.
TEST(SchemeEvaluator, LoopsThatCallThemselvesKeepEveryValue) {
    // When a frame is reused, every new argument must be computed before any is bound. In the
    // first row, acc adds the old i, giving 0 + 1 + ... + 99 = 4950; binding i first would add 1
    // to 100 and give 5050. Parameters may also shadow operators: with + bound to -, the
    // accumulator goes 0, -3, -5, -6, while (- n 1) still uses the global procedure. With = bound
    // to >, the loop runs until n is 4.
    const Case cases[] = {
        {"(define (sum i acc) (if (= i 100) acc (sum (+ i 1) (+ acc i))))\n(sum 0 0)", "4950"},
        // The first argument's mark decides.
        {"(define (sum i acc) (if (= i 3) acc (sum (+ i 1) (+ acc i))))\n(sum 0 #i0)", "#i3"},
        {"(define (down i) (if (< i 1) i (down (- i 1))))\n(down 5)", "0"},
        {"(define (twice i acc) (if (>= i 3) acc (twice (+ i 1) (* acc 2))))\n(twice 0 1)", "8"},
        // Closures made in a round keep that round's frame.
        {"(define (collect i acc) (if (= i 3) acc (collect (+ i 1) (cons (lambda () i) acc))))"
         "\n(define fs (collect 0 '()))\n(list ((car fs)) ((car (cdr fs))))",
         "(2 1)"},
        {"(define (keep i k) (if (= i 3) (k) (keep (+ i 1) (if (= i 1) (lambda () i) k))))"
         "\n(keep 0 (lambda () 'none))",
         "1"},
        // Names bound to other procedures, or to the procedure itself.
        {"(define (f + n acc) (if (= n 0) acc (f + (- n 1) (+ acc n))))\n(f - 3 0)", "-6"},
        {"(define (f = n) (if (= n 3) 'equal (f = (+ n 1))))\n(f > 0)", "equal"},
        {"(define (g g n) (if (= n 0) 'done (g g (- n 1))))\n(g g 5)", "done"},
        {"((lambda (h) (h h 5)) (lambda (g n) (if (= n 0) 'done (g g (- n 1)))))", "done"},
        // Names compared without regard to case, bodies of several forms,
        // a one-armed if, a constant argument, a changed arity.
        {"(define (f I acc) (if (= i 3) acc (f (+ I 1) (+ acc i))))\n(f 0 0)", "3"},
        {"(define (f i acc) 'first (if (= i 3) acc (f (+ i 1) (* acc 2))))\n(f 0 1)", "8"},
        {"(define (f i) (if (< i 3) (f (+ i 1))))\n(f 0)", "#<unspecified>"},
        {"(define (f i last) (if (= i 3) last (f (+ i 1) 'constant)))\n(f 0 0)", "constant"},
        {"(define (f . args) (if (= (car args) 3) args (f (+ (car args) 1) 'x)))\n(f 0)", "(3 x)"},
        {"(define (f i) (if (= i 3) i ((lambda (j) (f j)) (+ i 1))))\n(f 0)", "3"},
    };
    for (const Case& c : cases) {
        EvalHarness h;
        EXPECT_EQ(h.show(c.program), c.printed) << c.program;
        EXPECT_TRUE(h.messages().empty()) << c.program << "\n" << h.errorText();
    }
}

TEST(SchemeEvaluator, ErrorsInsideALoopShowTheFramesOfItsLastRound) {
    EvalHarness h;
    h.eval("(define (loop i) (if (= i 3) (car i) (loop (+ i 1))))");
    h.eval("(loop 0)");
    ASSERT_EQ(h.messages().size(), 1u);
    EXPECT_EQ(h.messages()[0], "**** [015] Non-Pair argument to car");
    // The call of car in the loop's frame, and the collector.
    std::string rule = "\r\n" + std::string(61, '-') + "\r\nreturned:";
    std::string text = h.errorText();
    std::size_t blocks = 0;
    for (std::size_t at = text.find(rule); at != std::string::npos; at = text.find(rule, at + 1)) ++blocks;
    // Only two blocks, because rounds 0 to 2 leave nothing on the stack and (car i) is itself in
    // tail position, with no form waiting for its value.
    EXPECT_EQ(blocks, 2u);

    // The self call passes one argument to a procedure of two. Reusing the frame without checking
    // the count would leave the old acc bound, and the loop would quietly finish with 0.
    EvalHarness arity;
    arity.eval("(define (loop i acc) (if (= i 3) acc (loop (+ i 1))))\n(loop 0 0)");
    ASSERT_EQ(arity.messages().size(), 1u);
    EXPECT_EQ(arity.messages()[0], "**** [027] Not enough arguments for closure");
}

// Whether a loop of `rounds` rounds finishes within `limit` steps.
bool loopFinishes(int rounds, std::size_t limit) {
    EvalHarness h;
    h.eval("(define (count i n) (if (= i n) i (count (+ i 1) n)))");
    // Set after the definition, so that a very small limit cuts off only the loop and not the
    // define it depends on.
    h.kernel().setStepLimit(limit);
    h.eval("(count 0 " + std::to_string(rounds) + ")");
    // Running out of steps is reported as an evaluation message, so an empty list means the loop
    // reached its end.
    return h.messages().empty();
}

// The fewest steps with which a loop of `rounds` rounds finishes.
std::size_t fewestStepsOfLoop(int rounds) {
    // Bisection over the limit, relying on the fact that a loop which finishes with some limit
    // also finishes with a larger one. The answer stays between low and high: a limit that
    // suffices becomes the new high, one that fails moves low just past it. The starting high is
    // assumed to suffice and is not tried itself, so the loop must need no more than 100000 steps.
    std::size_t low = 1;
    std::size_t high = 100000;
    while (low < high) {
        std::size_t limit = (low + high) / 2;
        if (loopFinishes(rounds, limit)) {
            high = limit;
        } else {
            low = limit + 1;
        }
    }
    return low;
}

// Subtracting two measurements cancels the fixed cost of the first call and the final round,
// leaving exactly ten rounds. The steps listed below add up to 1 + 1 + 4 + 1 + 1 + 2 + 4 + 1 = 15
// each. A shortcut for self calls that skipped or merged steps would change this number, and with
// it the point at which a step limit ends a program.
TEST(SchemeEvaluator, EveryRoundOfALoopTakesTheStepsOfItsForms) {
    // Each round: the if's head, the if before its test, the test's frame
    // (four steps), the if after it, the call's head, its two arguments
    // (the first a frame of four steps more) and the call itself.
    EXPECT_EQ(fewestStepsOfLoop(60) - fewestStepsOfLoop(50), 10u * 15u);
}

TEST(SchemeEvaluator, StepLimitEndsALoopThatCallsItself) {
    EvalHarness h;
    h.kernel().setStepLimit(10000);
    h.eval("(define (count i) (if (= i 100000) i (count (+ i 1))))\n(count 0)");
    ASSERT_EQ(h.messages().size(), 1u);
    EXPECT_EQ(h.messages()[0], "**** [020] Syntax error Evaluation too long: the step limit is reached");
    // Steps are counted afresh for each top-level form: the limit still stands at 10000 and was
    // just used up, yet these ten rounds, about 150 steps, complete.
    EXPECT_EQ(h.show("(count 99990)"), "100000");
}

TEST(SchemeEvaluator, DeepRecursionIsReportedInsteadOfExhaustingMemory) {
    EvalHarness h;
    h.kernel().setFrameLimit(5000);
    // Each level leaves an addition waiting for the inner result, so frames grow with n. A depth
    // of 1000 fits within 5000 frames; the depth of 100000 below cannot.
    EXPECT_EQ(h.show("(define (deep n) (if (= n 0) 0 (+ 1 (deep (- n 1)))))\n(deep 1000)"), "1000");
    EXPECT_TRUE(h.messages().empty());
    h.eval("(deep 100000)");
    ASSERT_EQ(h.messages().size(), 1u);
    EXPECT_EQ(h.messages()[0], "**** [020] Syntax error Recursion too deep: the frame stack is full");
    EXPECT_NE(h.errorText().find("more frames"), std::string::npos);
    // The abandoned frames must have been released, or this shallow call would find the stack
    // still full.
    EXPECT_EQ(h.show("(deep 10)"), "10");
}

TEST(SchemeEvaluator, StepLimitEndsAnEndlessLoop) {
    EvalHarness h;
    h.kernel().setStepLimit(10000);
    // The procedure calls itself in tail position and so does not pile up frames, which leaves the
    // step limit as the only thing that can stop it.
    h.eval("(define (spin) (spin))\n(spin)");
    ASSERT_EQ(h.messages().size(), 1u);
    EXPECT_EQ(h.messages()[0], "**** [020] Syntax error Evaluation too long: the step limit is reached");
}

TEST(SchemeEvaluator, ContinuationsEscapeAndReenter) {
    // Calling k drops the work in progress, so the first row adds 1 to 10 and ignores the 20;
    // returning normally delivers the 20 instead. The last row shows that re-entry restores the
    // pending computation but not the values of variables: n keeps counting. The list is first
    // (start 0), then (k 1) and (k 2) rebuild it, and with n at 3 the begin returns (start 2).
    const Case cases[] = {
        {"(+ 1 (call-with-current-continuation (lambda (k) (k 10) 20)))", "11"},
        {"(+ 1 (call-with-current-continuation (lambda (k) 20)))", "21"},
        {"(call-with-current-continuation procedure?)", "#t"},
        // Leaving a loop early.
        {"(define (find-first pred l)"
         "  (call-with-current-continuation"
         "    (lambda (return)"
         "      (define (walk l) (if (null? l) #f (begin (if (pred (car l)) (return (car l)) 0) (walk (cdr "
         "l)))))"
         "      (walk l))))"
         "\n(find-first (lambda (x) (< 2 x)) '(1 2 3 4))",
         "3"},
        // A kept continuation returns to the same place each time it is
        // called: here twice more into the list being built, and the rest
        // of the begin runs again each time.
        {"(begin (define k #f) (define n 0)"
         "  (define r (list 'start (call-with-current-continuation (lambda (c) (set! k c) 0))))"
         "  (set! n (+ n 1))"
         "  (if (< n 3) (k n) r))",
         "(start 2)"},
    };
    for (const Case& c : cases) {
        EvalHarness h;
        EXPECT_EQ(h.show(c.program), c.printed) << c.program;
        EXPECT_TRUE(h.messages().empty()) << c.program << "\n" << h.errorText();
    }
}

TEST(SchemeEvaluator, ReenteredContinuationRepeatsTheRestOfItsComputation) {
    EvalHarness h;
    h.eval("(define saved #f)\n(define count 0)");
    // Each re-entry delivers a new value into the pending (* 10 _) and
    // define of the first evaluation.
    h.eval("(define v (* 10 (call-with-current-continuation (lambda (k) (set! saved k) 1))))");
    EXPECT_EQ(h.show("v"), "10");
    h.eval("(set! count (+ count 1))");
    // Here count is 1, so 1 is delivered again and v is redefined as 10. The continuation ends
    // with the define it was captured in, so the forms evaluated since then are not repeated and
    // there is no loop.
    h.eval("(if (< count 3) (saved count) 0)");
    EXPECT_EQ(h.show("v"), "10");
    // The same continuation is used a second time: 10 * 7 is stored in v, which shows that the
    // earlier re-entry did not use it up.
    h.eval("(saved 7)");
    EXPECT_EQ(h.show("v"), "70");
    EXPECT_TRUE(h.messages().empty()) << h.errorText();
}

TEST(SchemeEvaluator, MacroExpanderRewritesEveryLaterTopLevelForm) {
    EvalHarness h;
    // The kernel looks for a procedure bound to this name and evaluates what it returns in place
    // of the form. This one passes pairs through, so (+ 1 2) still gives 3, and turns anything
    // else into (quote expanded), which is why 42 prints as expanded.
    h.eval("(define internal-macro-expand (lambda (form) (if (pair? form) form (list 'quote 'expanded))))");
    EXPECT_EQ(h.show("42"), "expanded");
    EXPECT_EQ(h.show("(+ 1 2)"), "3");
}

}  // namespace scheme_evaluator_test
