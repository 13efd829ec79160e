// The kernel: what it binds, its start-up file, its teardown and leak
// report, and the game's own kernel.
#include "scheme/scheme_kernel.h"

#include <gtest/gtest.h>

#include <string>

#include "scheme/scheme_builtins.h"
#include "scheme/scheme_environment.h"
#include "scheme/scheme_number.h"
#include "scheme/scheme_pair.h"
#include "scheme_eval_support.h"

namespace {

using schemetest::EvalHarness;
using schemetest::ReportRecorder;

// Builds kernels under controlled conditions and checks their bindings, start-up evaluation and
// teardown reports. The binding checks use a helper that turns a C string into an identifier and
// searches an environment directly, so nothing is evaluated; other tests run source text through
// an EvalHarness. Leak tests keep the ReportRecorder outside the scope that holds the kernel,
// because the report is made while the kernel is being destroyed.
SchemeRef lookup(const SchemeRef& environment, const char* name) {
    int depth = 0;
    int position = -1;
    return static_cast<SchemeEnvironment*>(environment.object())
        ->lookup(makeIdentifier(name), depth, position);
}

TEST(SchemeKernel, BindsTheFormsTheBuiltinsAndTheHomeDirectoryWithoutAStartUpFile) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    ReportRecorder recorder;
    SchemeKernel kernel;
    EXPECT_TRUE(recorder.reports().empty());
    const SchemeRef& global = kernel.globalEnvironment();
    // Nine special forms, 107 builtins and home-directory make 117 bindings, so a new builtin
    // changes this sum and the count on the next line.
    EXPECT_EQ(static_cast<SchemeEnvironment*>(global.object())->size(), 9u + 107u + 1u);
    EXPECT_EQ(schemeBuiltinCount(), 107);
    for (const char* form : {"lambda", "begin", "define", "if", "quote", "set!", "eval",
                             "call-with-current-continuation", "apply"}) {
        EXPECT_EQ(lookup(global, form).type(), kTypeSpecialForm) << form;
    }
    // Names are bound exactly as spelled here: quotent is found, while quotient, looked up below,
    // gives a null reference.
    for (const char* builtin : {"internal-macro-expand", "quotent", "reminder", "make-rectangilar", "cddr"}) {
        SchemeRef procedure = lookup(global, builtin);
        ASSERT_EQ(procedure.type(), kTypeClosure) << builtin;
        EXPECT_STREQ(procedure.object()->printedName(), builtin);
    }
    EXPECT_TRUE(lookup(global, "quotient").isNull());
    // A kernel built without a home argument binds the two characters dot and backslash.
    EXPECT_EQ(static_cast<SchemeString*>(lookup(global, "home-directory").object())->text(), ".\\");
}

TEST(SchemeKernel, TheInstallersKernelBindsTwoMoreBuiltins) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    SchemeKernel kernel(nullptr, nullptr, SchemeBuiltinSet::Installer);
    const SchemeRef& global = kernel.globalEnvironment();
    // The installer set raises the total from 117 to 119; looking up >= and + as well shows that
    // the usual builtins stay bound beside the added ones.
    EXPECT_EQ(static_cast<SchemeEnvironment*>(global.object())->size(), 9u + 107u + 2u + 1u);
    for (const char* builtin : {"bitwise-or", "bitwise-and", ">=", "+"}) {
        SchemeRef procedure = lookup(global, builtin);
        ASSERT_EQ(procedure.type(), kTypeClosure) << builtin;
        EXPECT_STREQ(procedure.object()->printedName(), builtin);
    }
}

TEST(SchemeKernel, EvaluatesOnlyTheFirstDatumOfTheStartUpFile) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    // A default-constructed kernel reads init.sch from the current directory, which is why the
    // test enters the scratch directory first. A start-up file with several definitions has to
    // wrap them in one begin, as boot.sch does in the next test.
    dir.write("init.sch", "(define first-form 1)\n(define second-form 2)\n");
    SchemeKernel kernel;
    const SchemeRef& interaction = kernel.interactionEnvironment();
    SchemeRef first = lookup(interaction, "first-form");
    ASSERT_EQ(first.type(), kTypeNumber);
    EXPECT_EQ(static_cast<SchemeNumber*>(first.object())->real, 1.0);
    EXPECT_TRUE(lookup(interaction, "second-form").isNull());
    // Top-level definitions go to the interaction environment only.
    EXPECT_TRUE(lookup(kernel.globalEnvironment(), "first-form").isNull());
}

TEST(SchemeKernel, AStartUpFileThatFailsLeavesACompleteKernel) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    // Evaluation stops at (car 5), so ok is already bound and never is not; what ran before the
    // failure is kept.
    dir.write("boot.sch", "(begin (define ok 1) (car 5) (define never 2))\n");
    SchemeKernel kernel("home/", "boot.sch");
    EXPECT_FALSE(lookup(kernel.interactionEnvironment(), "ok").isNull());
    EXPECT_TRUE(lookup(kernel.interactionEnvironment(), "never").isNull());
    EXPECT_EQ(
        static_cast<SchemeString*>(lookup(kernel.globalEnvironment(), "home-directory").object())->text(),
        "home/");
    // The failed evaluation must not leave frames behind on the stack.
    EXPECT_EQ(kernel.frames().size(), 0u);
}

TEST(SchemeKernel, DefinitionsAreSeenInTheInteractionEnvironmentOnly) {
    EvalHarness h;
    EXPECT_EQ(h.show("(define z 1)\n(eval 'z (interaction-environment))"), "1");
    h.eval("(eval 'z (scheme-report-environment))");
    ASSERT_EQ(h.messages().size(), 1u);
    EXPECT_EQ(h.messages()[0], "**** [032] Unbound variable: z");
}

TEST(SchemeKernel, TeardownBreaksClosureAndContinuationCycles) {
    ReportRecorder recorder;
    {
        EvalHarness h;
        h.eval("(define (f) f)");
        h.eval("(define k (call-with-current-continuation (lambda (c) c)))");
        // A vector that holds itself keeps its own reference count above zero, so dropping v alone
        // would not free it.
        h.eval("(define v (make-vector 1))\n(vector-set! v 0 v)");
        EXPECT_EQ(h.kernel().continuations().live().size(), 1u);
    }
    EXPECT_TRUE(recorder.reports().empty());
}

TEST(SchemeKernel, AHeldPairIsOneLeakAndAHeldNumberOrStringNone) {
    ReportRecorder recorder;
    SchemeRef pair;
    SchemeRef number;
    SchemeRef string;
    SchemeRef continuation;
    {
        EvalHarness h;
        pair = h.eval("(list 1 2)");
        number = h.eval("5");
        string = h.eval("\"text\"");
    }
    // The list has two pairs, and a number and a string are held too, yet the teardown makes a
    // single report.
    ASSERT_EQ(recorder.reports().size(), 1u);
    EXPECT_EQ(recorder.reports()[0].number, kMsgMemoryLeak);
    EXPECT_EQ(recorder.reports()[0].text, "**** I [005] Memory leak!\n");
    // pair still holds the first kernel's list from here on, and the second kernel's teardown must
    // not count it.
    recorder.clear();
    {
        EvalHarness h;
        number = h.eval("5");
        string = h.eval("\"text\"");
        // A continuation outliving its kernel lets go of it quietly.
        continuation = h.eval("(call-with-current-continuation (lambda (c) c))");
    }
    EXPECT_TRUE(recorder.reports().empty());
    // No kernel is left at this point, so releasing these objects must work without one.
    continuation.reset();
    pair.reset();
}

TEST(SchemeKernel, TheGameKernelIsBuiltOnceAtFirstUse) {
    SchemeKernel& first = schemeKernel();
    EXPECT_EQ(&first, &schemeKernel());
    EXPECT_EQ(lookup(first.globalEnvironment(), "car").type(), kTypeClosure);
}

TEST(SchemeKernelDeathTest, EmptyFrameStackEndsTheProgram) {
    // The statement runs in a child process, so clearing schemeLog does not reach other tests. The
    // empty pattern accepts any error output; the exit code is what counts.
    EXPECT_EXIT(
        {
            schemeLog = nullptr;
            SchemeKernel kernel(nullptr, "no-init-file-here.sch");
            kernel.runFrames();
        },
        testing::ExitedWithCode(255), "");
}

}  // namespace
