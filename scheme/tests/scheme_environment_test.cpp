// Environments: case-insensitive names, the switch to the index at the
// ninth name, frame chains and checked positions.
#include "scheme/scheme_environment.h"

#include <gtest/gtest.h>

#include <string>

#include "scheme/scheme_number.h"
#include "scheme_test_support.h"

namespace {

// Exercises environments on small hand-built frames, where the outcome of a lookup comes back in
// two ways: the value as the return, the depth and position through out parameters. A position of
// -1 marks a miss, because a null value is itself a legal binding. Names are bound with define or
// defineName, then read back by name with lookup or by coordinates with lookupAt, so a test can
// check that both routes reach the same slot. Invalid names end the process and are therefore run
// as death tests.
double numberAt(const SchemeRef& ref) {
    return SchemeNumberPtr(ref)->asDouble();
}

TEST(SchemeEnvironment, NamesAreFoundWithoutRegardToCase) {
    SchemeKernel kernel;
    SchemeEnvironmentPtr env = makeEnvironment(kernel);
    env->define(makeIdentifier("Foo"), makeIntegerNumber(0, 1));
    int depth = 0, position = 0;
    EXPECT_EQ(numberAt(env->lookup(makeIdentifier("FOO"), depth, position)), 1.0);
    EXPECT_EQ(position, 0);
    env->defineName("foo", makeIntegerNumber(0, 2));  // same binding, second value wins
    EXPECT_EQ(env->size(), 1u);
    EXPECT_EQ(numberAt(env->lookup(makeIdentifier("fOO"), depth, position)), 2.0);

    env->defineName("empty", SchemeRef());
    SchemeRef value = env->lookup(makeIdentifier("EMPTY"), depth, position);
    EXPECT_TRUE(value.isNull());
    EXPECT_EQ(position, 1);  // bound to the empty list, not unbound
    env->lookup(makeIdentifier("nothing"), depth, position);
    EXPECT_EQ(position, -1);
}

TEST(SchemeEnvironment, TheNinthNameBuildsTheIndexAndKeepsPositions) {
    SchemeKernel kernel;
    SchemeEnvironmentPtr env = makeEnvironment(kernel);
    for (int i = 0; i < 20; ++i) {
        env->defineName(("name" + std::to_string(i)).c_str(), makeIntegerNumber(0, i));
        // After round i the frame holds i + 1 names: round 7 leaves eight and no index, round 8
        // adds the ninth and turns it on.
        EXPECT_EQ(env->indexed(), i >= 8) << i;
    }
    for (int i = 0; i < 20; ++i) {
        int depth = 0, position = 0;
        // The first eight names were defined before the index existed, so this loop also shows
        // that building it took them in at their old positions.
        SchemeRef v = env->lookup(makeIdentifier(("NAME" + std::to_string(i)).c_str()), depth, position);
        EXPECT_EQ(position, i);
        EXPECT_EQ(numberAt(v), i);
    }
    env->defineName("Name3", makeIntegerNumber(0, 300));
    int depth = 0, position = 0, found = 0;
    EXPECT_EQ(numberAt(env->lookup(makeIdentifier("name3"), depth, position)), 300.0);
    // Reading by position bypasses the names, which proves that the redefinition replaced the
    // value in slot 3 instead of adding a slot that hides it.
    EXPECT_EQ(numberAt(env->lookupAt(0, 3, found)), 300.0);
    EXPECT_EQ(env->size(), 20u);

    env->set(makeIdentifier("NAME15"), makeIntegerNumber(0, -15), position);
    EXPECT_EQ(position, 15);
    EXPECT_EQ(numberAt(env->lookup(makeIdentifier("name15"), depth, position)), -15.0);
    EXPECT_EQ(numberAt(env->lookupAt(0, 15, found)), -15.0);

    // The copy must own its bindings: a name added to it may not show up in the original, while
    // values set before the copy was taken come along.
    SchemeEnvironmentPtr copy = copyEnvironment(kernel, env);
    copy->defineName("only-in-copy", makeIntegerNumber(0, 1));
    env->lookup(makeIdentifier("only-in-copy"), depth, position);
    EXPECT_EQ(position, -1);
    EXPECT_EQ(numberAt(copy->lookup(makeIdentifier("name15"), depth, position)), -15.0);
}

TEST(SchemeEnvironment, ChainsReportDepthAndSetReachesTheHoldingFrame) {
    SchemeKernel kernel;
    SchemeEnvironmentPtr outer = makeEnvironment(kernel);
    SchemeEnvironmentPtr middle = makeEnvironment(kernel);
    SchemeEnvironmentPtr inner = makeEnvironment(kernel);
    middle->setParent(outer);
    inner->setParent(middle);
    outer->defineName("x", makeIntegerNumber(0, 1));
    int depth = 0, position = 0, found = 0;
    EXPECT_EQ(numberAt(inner->lookup(makeIdentifier("X"), depth, position)), 1.0);
    // Depth counts parent steps from the frame asked: inner to middle is 1, middle to outer is 2.
    // The position then applies within that outer frame.
    EXPECT_EQ(depth, 2);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(numberAt(inner->lookupAt(2, 0, found)), 1.0);

    inner->set(makeIdentifier("x"), makeIntegerNumber(0, 5), position);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(numberAt(outer->lookupAt(0, 0, found)), 5.0);

    inner->set(makeIdentifier("unbound"), makeIntegerNumber(0, 5), position);  // changes nothing
    EXPECT_EQ(position, -1);
    depth = 0;
    inner->lookup(makeIdentifier("unbound"), depth, position);
    EXPECT_EQ(position, -1);
}

TEST(SchemeEnvironment, PositionsFromAnotherFrameFindNothing) {
    SchemeKernel kernel;
    SchemeEnvironmentPtr env = makeEnvironment(kernel);
    env->defineName("a", makeIntegerNumber(0, 1));
    const struct {
        int depth;
        int position;
    } cases[] = {{0, 1}, {0, -1}, {0, 1000000}, {1, 0}, {5, 0}};
    for (const auto& c : cases) {
        // Starting from 7 shows that the call itself writes the -1.
        int found = 7;
        EXPECT_TRUE(env->lookupAt(c.depth, c.position, found).isNull());
        EXPECT_EQ(found, -1);
    }
}

TEST(SchemeEnvironmentDeathTest, ANonIdentifierNameEndsTheProgram) {
    // The statement runs in a child process, so the log is pointed at stderr there; the death test
    // matches its pattern against that stream only.
    EXPECT_EXIT(
        {
            schemeLog = stderr;
            SchemeKernel kernel;
            SchemeEnvironmentPtr env = makeEnvironment(kernel);
            env->define(makeIntegerNumber(0, 1), SchemeRef());
        },
        testing::ExitedWithCode(255), "Illegal Reference Conversion Number to Identifier");
    // A null name fails with a different message from the number above, which is not null but has
    // the wrong type.
    EXPECT_EXIT(
        {
            schemeLog = stderr;
            SchemeKernel kernel;
            SchemeEnvironmentPtr env = makeEnvironment(kernel);
            env->define(SchemeRef(), SchemeRef());
        },
        testing::ExitedWithCode(255), "NULL dereference");
}

}  // namespace
