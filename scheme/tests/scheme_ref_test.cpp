// References, counting, typed references, the cell pools and the kernel's
// cycle breaking and leak check.
#include "scheme/scheme_ref.h"

#include <gtest/gtest.h>

#include <string>

#include "scheme/cell_pools.h"
#include "scheme/scheme_environment.h"
#include "scheme/scheme_kernel.h"
#include "scheme/scheme_number.h"
#include "scheme/scheme_pair.h"
#include "scheme/scheme_string.h"
#include "scheme/scheme_vector.h"
#include "scheme_test_support.h"

namespace {

// No kernel is created here, so null references, booleans, characters and parameters must all work
// without one.
TEST(SchemeRef, NullAndImmediatesOwnNothing) {
    SchemeRef null;
    SchemeRef copy(null);
    EXPECT_TRUE(copy.isNull());
    EXPECT_EQ(copy.type(), kTypeNull);

    SchemeRef t1 = makeBoolean(1);
    // Immediates compare by content: 1 and 5 both give the same true value, so two booleans built
    // separately are equal.
    SchemeRef t2 = makeBoolean(5);
    EXPECT_TRUE(t1 == t2);  // built alike
    EXPECT_FALSE(t1 == makeBoolean(0));
    EXPECT_STREQ(t1.typeName(), "<IMMEDIATE>");
    // A negative code comes back with its sign and is not cut down to a byte.
    EXPECT_EQ(makeChar(-1).word0(), -1);
    SchemeParameterPtr p(SchemeParameterPtr::make(2, 7));
    EXPECT_EQ(p.depth(), 2);
    EXPECT_EQ(p.index(), 7);
}

TEST(SchemeRef, CountsFollowCopiesAssignmentsAndReleases) {
    SchemeKernel kernel;
    SchemePairPtr pair = makePair(kernel);
    SchemePair* raw = pair.get();
    EXPECT_EQ(raw->refCount, 1);
    {
        SchemeRef a(pair);
        SchemeRef b;
        b = a;
        // The holders are pair, a and b. Assigning to b, which was null, adds one count and
        // releases nothing.
        EXPECT_EQ(raw->refCount, 3);
        const SchemeRef& same = b;
        b = same;  // self-assignment keeps the value and its count
        EXPECT_EQ(raw->refCount, 3);
        // A move hands b's count over to moved and leaves b null, so the total stays at three.
        SchemeRef moved(std::move(b));
        EXPECT_EQ(raw->refCount, 3);
        EXPECT_TRUE(b.isNull());
    }
    // Leaving the block releases a and moved. The emptied b has nothing to give back, so 3 drops
    // to 1.
    EXPECT_EQ(raw->refCount, 1);
    EXPECT_TRUE(SchemeRef(pair) == pair);
    EXPECT_FALSE(SchemeRef(makePair(kernel)) == pair);  // equal contents, other value
    EXPECT_STREQ(SchemeRef(pair).typeName(), "Pair");
}

TEST(SchemeRef, AssigningAPartOfTheHeldValueKeepsThePartAlive) {
    SchemeKernel kernel;
    SchemeRef list = makePair(kernel, makeString("inner"), SchemeRef());
    // The temporary SchemePairPtr is a second holder of the pair, so the pair goes only at the end
    // of the statement. By then `list` must have its own count on the string, or the string would
    // go with the pair.
    list = SchemePairPtr(list).car();  // the list dies, its car survives in `list`
    ASSERT_EQ(list.type(), kTypeString);
    EXPECT_STREQ(SchemeStringPtr(list)->c_str(), "inner");
}

TEST(SchemeRef, TypedReferencesConvertMatchingValuesAndNull) {
    SchemeKernel kernel;
    SchemeRef number = makeIntegerNumber(0, 5);
    SchemeNumberPtr n(number);
    EXPECT_EQ(n->asDouble(), 5.0);
    // The braces matter: with parentheses this line would declare a function instead of a null
    // reference.
    SchemePairPtr none{SchemeRef()};
    EXPECT_TRUE(none.isNull());
    SchemePairPtr pair;
    pair = SchemeRef(makePair(kernel, number, SchemeRef()));
    EXPECT_TRUE(pair.car() == number);
    EXPECT_TRUE(pair.cdr().isNull());
}

// Each statement runs in a child process that must exit with 255. Pointing schemeLog at stderr
// there lets the message be matched, and the parent's log stays as it was.
TEST(SchemeRefDeathTest, WrongConversionsEndTheProgram) {
    EXPECT_EXIT(
        {
            schemeLog = stderr;
            SchemeRef number = makeIntegerNumber(0, 1);
            SchemePairPtr pair(number);
        },
        testing::ExitedWithCode(255), "F \\[002\\] Illegal Reference Conversion Number to Pair");
    EXPECT_EXIT(
        {
            schemeLog = stderr;
            SchemeStringPtr s(makeBoolean(1));
        },
        testing::ExitedWithCode(255), "Illegal Reference Conversion <IMMEDIATE> to String");
    // A counted value given to an immediate type has its own message, 006, while a wrong
    // immediate, as in the next case, gives 002.
    EXPECT_EXIT(
        {
            schemeLog = stderr;
            SchemeBooleanPtr b(makeString("x"));
        },
        testing::ExitedWithCode(255), "F \\[006\\] Non-immediate object assignment");
    EXPECT_EXIT(
        {
            schemeLog = stderr;
            SchemeCharPtr c(makeBoolean(1));
        },
        testing::ExitedWithCode(255), "F \\[002\\] Illegal Reference Conversion");
    // An empty typed reference is legal to make, as the previous test shows; only using it ends
    // the program.
    EXPECT_EXIT(
        {
            schemeLog = stderr;
            SchemePairPtr empty;
            empty.car();
        },
        testing::ExitedWithCode(255), "F \\[000\\] NULL dereference");
    EXPECT_EXIT(
        {
            schemeLog = stderr;
            checkedDeref(makeChar('a'));
        },
        testing::ExitedWithCode(255), "F \\[004\\] Immediate object dereference");
}

TEST(SchemeRef, ReleasingAMillionPairListDoesNotRecurse) {
    SchemeKernel kernel;
    // The kernel's own environments and builtins.
    const std::size_t base = kernel.liveValues().size();
    SchemeRef list;
    // Each new pair takes the old list as its cdr, so in the end `list` is the sole holder of the
    // whole chain. Releasing it with one nested call per pair could exhaust the stack.
    for (int i = 0; i < 1000000; ++i) list = makePair(kernel, makeIntegerNumber(0, i), list);
    // A million numbers were made too, yet the count grows only by the pairs: numbers are not
    // among the kernel's live values.
    EXPECT_EQ(kernel.liveValues().size(), base + 1000000u);
    list.reset();
    EXPECT_EQ(kernel.liveValues().size(), base);

    // Deep nesting through cars and vectors goes the same way.
    SchemeRef deep;
    // Each round wraps the last value in a pair and that pair in a one-slot vector, giving 400000
    // nested values that must be released alternately.
    for (int i = 0; i < 200000; ++i) {
        SchemeVectorPtr v = makeVector(kernel, 1, makePair(kernel, deep, SchemeRef()));
        deep = v;
    }
    deep.reset();
    EXPECT_EQ(kernel.liveValues().size(), base);
}

TEST(SchemeRef, PoolsKeepAtMost1024CellsAndReuseTheLastOne) {
    SchemeKernel kernel;
    std::vector<SchemeRef> pairs;
    for (int i = 0; i < 1100; ++i) pairs.push_back(makePair(kernel));
    std::vector<SchemeRef> numbers;
    for (int i = 0; i < 1100; ++i) numbers.push_back(makeIntegerNumber(0, i));
    // More cells are freed than the pool may hold, so the kept count has to stop at the capacity.
    pairs.clear();
    numbers.clear();
    EXPECT_EQ(keptPairCells(), kCellPoolCapacity);
    EXPECT_EQ(keptNumberCells(), kCellPoolCapacity);

    SchemePairPtr last = makePair(kernel);
    // This plain pointer holds no count. After the reset it serves only for comparing addresses.
    SchemePair* cell = last.get();
    last.reset();
    SchemePairPtr again = makePair(kernel);
    EXPECT_EQ(again.get(), cell);
}

TEST(SchemeRef, EnvironmentCellsArePooledAndComeBackEmpty) {
    SchemeKernel kernel;
    std::vector<SchemeEnvironmentPtr> frames;
    for (int i = 0; i < 1100; ++i) frames.push_back(makeEnvironment(kernel));
    frames.clear();
    EXPECT_EQ(keptEnvironmentCells(), kCellPoolCapacity);

    SchemeEnvironmentPtr used = makeEnvironment(kernel);
    SchemeEnvironment* cell = used.get();
    // The names and the parent set below are leftovers that a reused cell must not show.
    for (int i = 0; i < 12; ++i) used->defineName(("v" + std::to_string(i)).c_str(), makeIntegerNumber(0, i));
    used->setParent(kernel.globalEnvironment());
    used.reset();
    SchemeEnvironmentPtr again = makeEnvironment(kernel);
    // The checks below prove something only if this is the same cell, so the test stops here
    // otherwise.
    ASSERT_EQ(again.get(), cell);
    EXPECT_EQ(again->size(), 0u);
    EXPECT_FALSE(again->indexed());
    EXPECT_TRUE(again->parent().isNull());
    int depth = 0;
    // Starting from 0 shows that a failed lookup really writes -1.
    int position = 0;
    EXPECT_TRUE(again->lookup(makeIdentifier("v3"), depth, position).isNull());
    EXPECT_EQ(position, -1);
    int found = 0;
    EXPECT_TRUE(again->lookupAt(0, 3, found).isNull());
    EXPECT_EQ(found, -1);
}

TEST(SchemeKernel, TeardownBreaksCyclesWithoutReportingALeak) {
    schemetest::ReportRecorder recorder;
    {
        SchemeKernel kernel;
        // An environment that holds a pair that holds the environment.
        SchemeEnvironmentPtr env = makeEnvironment(kernel);
        // The locals go before the kernel does, but env and pair still hold each other, so their
        // counts cannot reach zero until the kernel breaks the cycle.
        SchemePairPtr pair = makePair(kernel, env, SchemeRef());
        env->defineName("self", pair);
        SchemePairPtr loop = makePair(kernel);
        loop->setCdr(loop);
    }
    EXPECT_TRUE(recorder.reports().empty());
}

TEST(SchemeKernel, AValueHeldPastTheKernelIsReportedOnceAsALeak) {
    schemetest::ReportRecorder recorder;
    // Declared outside the block, these two outlive the kernel; together they must cause one
    // report, not two.
    SchemeRef heldPair;
    SchemeRef heldNumber;
    {
        SchemeKernel kernel;
        heldPair = makePair(kernel, makeString("a"), SchemeRef());
        heldNumber = makeIntegerNumber(0, 1);
    }
    ASSERT_EQ(recorder.reports().size(), 1u);
    EXPECT_EQ(recorder.reports()[0].number, kMsgMemoryLeak);
    EXPECT_EQ(recorder.reports()[0].severity, kSeverityInformation);
    heldPair.reset();  // deleting it after the kernel touches nothing freed
}

TEST(SchemeList, ListRefWalksProperAndDottedLists) {
    SchemeKernel kernel;
    SchemeRef c = makeIdentifier("c");
    SchemeRef list = makePair(kernel, makeIdentifier("a"),
                              makePair(kernel, makeIdentifier("b"), makePair(kernel, c, SchemeRef())));
    EXPECT_TRUE(compareNamesNoCase(schemeListRef(list, 0), "a"));
    // A negative index gives the first element, as 0 does.
    EXPECT_TRUE(compareNamesNoCase(schemeListRef(list, -3), "A"));
    EXPECT_TRUE(compareNamesNoCase(schemeListRef(list, 1), "b"));
    EXPECT_TRUE(schemeListRef(list, 3).isNull());
    SchemeRef dotted = makePair(kernel, makeIdentifier("a"), makePair(kernel, makeIdentifier("b"), c));
    // In (a b . c) index 2 lands on the tail c, which is not a pair, so the result is null and not
    // c.
    EXPECT_TRUE(schemeListRef(dotted, 2).isNull());
    EXPECT_TRUE(schemeListRef(makeIntegerNumber(0, 1), 0).isNull());
}

}  // namespace
