// The animated-object registry: ids and classes, state modules, loading
// within the budget, and the saved stream.
#include "engine/anm_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/byte_stream.h"
#include "engine/warning_log.h"
#include "testkit/anm_state_writer.h"
#include "testkit/temp_dir.h"

namespace {

// One callback call as the recorders below log it. The defaulted comparison lets a test hold the
// log against a literal list, so ids, flags and order are checked in one go.
struct Call {
    char kind;  // 'L' load, 'U' unload
    int id;
    int flag;
    bool operator==(const Call&) const = default;
};
// At namespace scope because the recorders are free functions that receive just the object and the
// flag. SetUp empties it, so no entry carries over into the next fixture test.
std::vector<Call> calls;

// Returns 7 so that a test can see the result come back through AnmObject::load(). It leaves
// o->loaded as it is; a test that needs a loaded thing sets that pointer by hand.
int recordLoad(AnmObject* o, int flag) {
    calls.push_back({'L', o->id, flag});
    return 7;
}
int recordUnload(AnmObject* o, int flag) {
    calls.push_back({'U', o->id, flag});
    return 9;
}

// Starts a test with class 0 (ids 0 to 499) and class 200 (ids 200000 to 200499). The callbacks
// are not installed here, since one test needs the registry without them.
class AnmRegistryTest : public ::testing::Test {
protected:
    // The call log, the loaded count and the log name outlive a test, unlike the registry member,
    // so they are put into a known state first.
    void SetUp() override {
        calls.clear();
        anmLoadedCount = 0;
        setWarningLogName(nullptr);
        registry.addClass(0);
        registry.addClass(200);
    }
    // BlockPoolTest reads warn.log without naming it, so the name has to be back in place when its
    // tests run in the same process.
    void TearDown() override { setWarningLogName("warn.log"); }

    void installCallbacks() {
        registry.setLoadCallback(recordLoad);
        registry.setUnloadCallback(recordUnload);
    }
    // An object with data and a size, attached to `module`.
    AnmObject* objectWithData(int id, const char* module, uint32_t size) {
        // EXPECT and not ASSERT, because ASSERT returns without a value and would not compile in a
        // function that returns a pointer. An id used twice shows up here as -2.
        EXPECT_EQ(registry.createObject(id, module), 0);
        const uint8_t bytes[] = {1, 2, 3};
        registry.setObjectData(id, module, 3, bytes);
        AnmObject* o = registry.getObject(id);
        // The size is what a load takes from the budget. It is independent of the three data
        // bytes, so a test can choose 0 or 100 for the same data.
        o->size = size;
        return o;
    }

    AnmRegistry registry;
};

// An id is class * 1000 + index: 200499 is class 200, index 499. Classes run from 0 to 399 and
// indexes from 0 to 499, so 200500 names no object although class 200 exists.
TEST_F(AnmRegistryTest, IdsSplitIntoClassAndIndex) {
    // SetUp already made class 200; adding it again also gives 0 and is no error.
    EXPECT_EQ(registry.addClass(200), 0);
    EXPECT_EQ(registry.createObject(200499, "AB"), 0);
    // -2 means the slot is taken, while -1 on the next line means there is no table to hold the
    // object.
    EXPECT_EQ(registry.createObject(200499, "AB"), -2);
    EXPECT_EQ(registry.createObject(5017, "AB"), -1);  // class 5 has no table
    AnmObject* o = registry.getObject(200499);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->id, 200499);
    EXPECT_EQ(o->state, AnmObject::kNew);
    EXPECT_STREQ(o->module->name(), "AB");
    // The ways to miss, in order: class 400, index 500, a negative id, a class without a table, an
    // empty slot. A lookup answers null even for ids that are fatal in createObject().
    for (int id : {400000, 200500, -1, 5017, 200017}) EXPECT_EQ(registry.getObject(id), nullptr) << id;
    EXPECT_EQ(registry.setObjectData(200017, "AB", 0, nullptr), -1);
    EXPECT_EQ(registry.deleteObject(5017), -1);
    EXPECT_EQ(registry.deleteObject(200017), 3);  // an empty slot is no error
}

TEST_F(AnmRegistryTest, BoundsViolationsAreFatal) {
    // EXPECT_EXIT runs its statement in a child process, so the registry here stays unchanged and
    // the message has to come back through a file. The child writes warn.log into the current
    // directory, which is the one dir.read() looks in.
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    setWarningLogName("warn.log");
    struct Case {
        void (*run)(AnmRegistry&);
        const char* text;
    } cases[] = {
        {[](AnmRegistry& r) { r.createObject(200500, "AB"); }, "(Index of obj(anmobj) too large n=200500)"},
        {[](AnmRegistry& r) { r.createObject(400000, "AB"); }, "(Index of class(anmobj) too large)"},
        {[](AnmRegistry& r) { r.addClass(400); }, "(Index of class(anmobj) too large)"},
        {[](AnmRegistry& r) { r.deleteObject(400000); }, "(Index of class(anmobj) too large(1))"},
        {[](AnmRegistry& r) { r.deleteObject(200500); }, "(Index of obj(anmobj) too large(1))"},
        {[](AnmRegistry& r) { r.createObject(-3, "AB"); }, "(Index of obj(anmobj) too large n=-3)"},
        {[](AnmRegistry& r) { r.createStateMod("abc"); }, "(Illegal name of the module abc)"},
        {[](AnmRegistry& r) { r.createStateMod("a"); }, "(Illegal name of the module a)"},
        {[](AnmRegistry& r) {
             // The inclusive bound makes one object more than a module has slots. The id steps to
             // the next class after 500 objects: i = 499 gives 499, i = 500 gives 1000, i = 1001
             // gives 2001.
             for (int i = 0; i <= qvStateMod::kSlotCount; ++i)
                 r.createObject((i / 500) * 1000 + i % 500, "ab");
         },
         "(Objects attached to regclass too match)"},
    };
    // With classes 0 to 2 there is room for 1500 objects, so the overflow case reaches its message
    // as long as kSlotCount stays below 1500.
    registry.addClass(1);
    registry.addClass(2);
    for (const Case& c : cases) {
        // Without this a text left by an earlier case could satisfy the search below.
        std::remove("warn.log");
        EXPECT_EXIT(c.run(registry), ::testing::ExitedWithCode(kFatalExitCode), "") << c.text;
        EXPECT_NE(dir.read("warn.log").find(c.text), std::string::npos) << c.text;
    }
}

TEST_F(AnmRegistryTest, ModulesByExactNameInSharedBuckets) {
    // Precondition for the chain checks below: if the two names fell into different buckets,
    // next() would prove nothing about telling them apart.
    EXPECT_EQ(AnmRegistry::bucketOf("AB"), AnmRegistry::bucketOf("BA"));
    EXPECT_EQ(registry.createStateMod("AB"), 1);
    EXPECT_EQ(registry.createStateMod("BA"), 1);
    EXPECT_EQ(registry.createStateMod("ab"), 1);
    EXPECT_EQ(registry.createStateMod("AB"), 1);  // already there: nothing new
    qvStateMod* ab = registry.findStateMod("AB");
    qvStateMod* ba = registry.findStateMod("BA");
    ASSERT_NE(ab, nullptr);
    ASSERT_NE(ba, nullptr);
    EXPECT_NE(ab, ba);
    EXPECT_NE(registry.findStateMod("ab"), ab);
    EXPECT_EQ(ab->next(), ba);  // chained in the order made
    // Also shows that the repeated "AB" added no second entry at the end of the chain.
    EXPECT_EQ(ba->next(), nullptr);
    EXPECT_EQ(ab->state(), qvStateMod::kNotWanted);
    EXPECT_EQ(registry.findStateMod(nullptr), nullptr);
    EXPECT_EQ(registry.findStateMod("zz"), nullptr);
}

TEST_F(AnmRegistryTest, AttachTakesFirstFreeSlotAndDetachFrees) {
    registry.createObject(1, "ab");
    registry.createObject(2, "ab");
    registry.createObject(3, "ab");
    // No createStateMod() call was needed: creating an object with a module name makes the module
    // too.
    qvStateMod* m = registry.findStateMod("ab");
    AnmObject* two = registry.getObject(2);
    EXPECT_EQ(m->slot(1), two);
    // Moving to "cd" makes that module, frees the old slot and returns the state of the new
    // module, which nobody has asked to load yet.
    EXPECT_EQ(registry.attachToStateMod("cd", two), qvStateMod::kNotWanted);
    EXPECT_EQ(m->slot(1), nullptr);
    EXPECT_STREQ(two->module->name(), "cd");
    registry.createObject(4, "ab");
    // The gap at slot 1 is filled before slot 3, so slot order need not be the order of creation
    // once an object has left.
    EXPECT_EQ(m->slot(1), registry.getObject(4));
    // A null name leaves the object detached.
    EXPECT_EQ(registry.attachToStateMod(nullptr, two), -1);
    EXPECT_EQ(two->module, nullptr);
    EXPECT_EQ(registry.attachToStateMod("ab", nullptr), -1);
    // The object left this module long ago; detaching it again gives 0 and is no error.
    EXPECT_EQ(m->detach(two), 0);
    // Deleting an attached object takes it out of its module.
    registry.deleteObject(1);
    EXPECT_EQ(m->slot(0), nullptr);
}

// The budget goes 1000, 900 after object 10, 850 after object 11 on request, and back to 1000 when
// the module is unloaded. Object 12 has size 0, so it is loaded and reported but changes neither
// budget nor count.
TEST_F(AnmRegistryTest, ModuleLoadsAndUnloadsItsObjectsInSlotOrder) {
    installCallbacks();
    registry.setBudget(1000);
    objectWithData(10, "ab", 100);
    AnmObject* onRequest = objectWithData(11, "ab", 50);
    onRequest->flags = AnmObject::kLoadOnRequest;
    objectWithData(12, "ab", 0);
    registry.createObject(13, "ab");  // no data: never loaded
    registry.loadModule("ab");
    // Flag 1 tells the callback that the object fits and is being loaded. Object 11 is passed over
    // because of kLoadOnRequest.
    EXPECT_EQ(calls, (std::vector<Call>{{'L', 10, 1}, {'L', 12, 1}}));
    EXPECT_EQ(registry.budget(), 900u);
    EXPECT_EQ(anmLoadedCount, 1);  // only objects with a size count
    EXPECT_EQ(registry.getObject(10)->state, AnmObject::kLoaded);
    EXPECT_EQ(onRequest->state, AnmObject::kHasData);
    EXPECT_EQ(onRequest->load(registry), 7);  // the game loads it on request
    EXPECT_EQ(registry.budget(), 850u);
    calls.clear();
    registry.unloadModule("ab");
    // Unloading goes by state: object 11 is included although it was loaded on request, and object
    // 13 is left out because it never got that far.
    EXPECT_EQ(calls, (std::vector<Call>{{'U', 10, 0}, {'U', 11, 0}, {'U', 12, 0}}));
    EXPECT_EQ(registry.budget(), 1000u);
    EXPECT_EQ(anmLoadedCount, 0);
    EXPECT_EQ(registry.findStateMod("ab")->state(), qvStateMod::kNotWanted);
    registry.loadModule("zz");  // no such module: nothing
}

// One short: size 100 against a budget of 99. The callback hears of the object with flag 0 instead
// of 1, and state and budget stay as they were.
TEST_F(AnmRegistryTest, LoadOverBudgetOnlyTellsTheGame) {
    installCallbacks();
    registry.setBudget(99);
    AnmObject* o = objectWithData(10, "ab", 100);
    registry.loadModule("ab");
    EXPECT_EQ(calls, (std::vector<Call>{{'L', 10, 0}}));
    EXPECT_EQ(o->state, AnmObject::kHasData);
    EXPECT_EQ(registry.budget(), 99u);
}

// Whether a module is wanted is recorded apart from its objects, so it changes here while the
// object stays at kHasData.
TEST_F(AnmRegistryTest, ModuleStateChangesWithoutCallbacks) {
    objectWithData(10, "ab", 100);
    registry.loadModule("ab");
    EXPECT_EQ(registry.findStateMod("ab")->state(), qvStateMod::kWanted);
    EXPECT_EQ(registry.getObject(10)->state, AnmObject::kHasData);
    registry.unloadModule("ab");
    EXPECT_EQ(registry.findStateMod("ab")->state(), qvStateMod::kNotWanted);
}

// bindObject() attaches the object to the named module, then brings it in line with that module's
// state and returns the state. The third argument decides whether a loaded object is unloaded when
// the new module is not wanted.
TEST_F(AnmRegistryTest, BindingFollowsTheModuleState) {
    installCallbacks();
    registry.setBudget(1000);
    registry.createStateMod("up");
    // The module is still empty, so this marks it as wanted without calling back.
    registry.loadModule("up");
    registry.createStateMod("dn");
    AnmObject* o = objectWithData(10, "dn", 100);
    EXPECT_EQ(registry.bindObject("up", o, 0), qvStateMod::kWanted);
    EXPECT_EQ(o->state, AnmObject::kLoaded);
    EXPECT_EQ(registry.budget(), 900u);
    // Not wanted, no release: the size goes back to the budget, the object
    // stays loaded.
    calls.clear();
    EXPECT_EQ(registry.bindObject("dn", o, 0), qvStateMod::kNotWanted);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(o->state, AnmObject::kLoaded);
    EXPECT_EQ(registry.budget(), 1000u);
    EXPECT_EQ(anmLoadedCount, 0);
    // With release it is unloaded.
    o->loaded = nullptr;
    registry.bindObject("up", o, 0);
    // Set by hand so that the release below starts from a loaded object, whatever the rebinding
    // just did. Clearing the log next keeps its calls out of the comparison.
    o->state = AnmObject::kLoaded;
    calls.clear();
    EXPECT_EQ(registry.bindObject("dn", o, 1), qvStateMod::kNotWanted);
    EXPECT_EQ(calls, (std::vector<Call>{{'U', 10, 0}}));
    EXPECT_EQ(o->state, AnmObject::kHasData);
    EXPECT_EQ(registry.bindObject("dn", nullptr, 1), -1);
    EXPECT_EQ(registry.bindObject(nullptr, o, 1), -1);
}

// A loaded thing destroyed outside the registry: the object holds its data
// again and loads anew, its size back in the budget only where it counted.
TEST_F(AnmRegistryTest, AThingDestroyedOutsideTheRegistryLeavesItsObjectAsData) {
    installCallbacks();
    registry.setBudget(1000);
    // Just two different addresses to compare; their values are never read.
    int copy = 0, other = 0;
    AnmObject* o = objectWithData(10, "ab", 100);
    // Keeps loadModule() from loading the object, so the explicit load() below is the one that
    // charges the budget.
    o->flags = AnmObject::kLoadOnRequest;
    registry.loadModule("ab");
    ASSERT_EQ(o->load(registry), 7);
    // recordLoad() sets no pointer, so the test supplies the thing that forgetLoaded() compares
    // with.
    o->loaded = &copy;
    EXPECT_FALSE(o->forgetLoaded(registry, &other));  // not what it loaded
    EXPECT_EQ(o->state, AnmObject::kLoaded);
    // The module is wanted and the size is still charged, so 100 goes back: 900 becomes 1000 and
    // the count drops from 1 to 0.
    EXPECT_TRUE(o->forgetLoaded(registry, &copy));
    EXPECT_EQ(o->state, AnmObject::kHasData);
    EXPECT_EQ(o->loaded, nullptr);
    EXPECT_EQ(registry.budget(), 1000u);
    EXPECT_EQ(anmLoadedCount, 0);
    // Nothing left to unload; a load makes it anew (no fatal "objct!=NULL").
    calls.clear();
    registry.unloadModule("ab");
    EXPECT_TRUE(calls.empty());
    registry.loadModule("ab");
    EXPECT_EQ(o->load(registry), 7);
    EXPECT_EQ(registry.budget(), 900u);
    // Loaded in a module no longer wanted, its size was given back already.
    o->loaded = &copy;
    registry.createStateMod("dn");
    // Release is 0, so the object stays loaded but its 100 is returned at once. forgetLoaded()
    // must not return it a second time, or the budget would end at 1100.
    registry.bindObject("dn", o, 0);
    EXPECT_EQ(registry.budget(), 1000u);
    EXPECT_TRUE(o->forgetLoaded(registry, &copy));
    EXPECT_EQ(registry.budget(), 1000u);
    EXPECT_EQ(o->state, AnmObject::kHasData);
}

TEST_F(AnmRegistryTest, LoadingAnObjectStillLoadedIsFatal) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    setWarningLogName("warn.log");
    installCallbacks();
    registry.setBudget(1000);
    // The id is chosen for the log check below, where it appears in hexadecimal: 200017 is
    // 0x30d51.
    AnmObject* o = objectWithData(200017, "ab", 10);
    int game = 0;
    // The state says kHasData while the pointer is still set. A load would overwrite the pointer
    // and lose the old thing, and this mismatch ends the program.
    o->loaded = &game;
    EXPECT_EXIT(registry.loadModule("ab"), ::testing::ExitedWithCode(kFatalExitCode), "");
    const std::string log = dir.read("warn.log");
    EXPECT_NE(log.find("index= 30d51"), std::string::npos) << log;
    EXPECT_NE(log.find("(in load : objct!=NULL)"), std::string::npos) << log;
}

TEST_F(AnmRegistryTest, MemoryReportLine) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    setWarningLogName("warn.log");
    installCallbacks();
    registry.setBudget(1000);
    objectWithData(10, "ab", 100);
    registry.loadModule("ab");
    // Written by the load itself: 900 is the budget left after taking 100 from 1000, and 10 is the
    // object's id.
    EXPECT_NE(dir.read("warn.log").find("MEM=900,o->num=10,anmloaded=1,texsize=0,memdif=0 0"),
              std::string::npos)
        << dir.read("warn.log");
}

TEST_F(AnmRegistryTest, ResetKeepsOnlyTheBudget) {
    installCallbacks();
    registry.setBudget(500);
    objectWithData(10, "ab", 100);
    registry.loadModule("ab");
    registry.reset();
    EXPECT_EQ(anmLoadedCount, 0);
    EXPECT_EQ(registry.getObject(10), nullptr);
    EXPECT_FALSE(registry.hasClass(0));
    EXPECT_EQ(registry.findStateMod("ab"), nullptr);
    EXPECT_EQ(registry.loadCallback(), nullptr);
    EXPECT_EQ(registry.unloadCallback(), nullptr);
    // The budget stays at its current value, 500 - 100, and does not go back to 500: reset() does
    // not return the size of an object that was still loaded.
    EXPECT_EQ(registry.budget(), 400u);
}

// ---- the saved stream

TEST(AnmStateTest, ClassZeroOnlyWritesItsImage) {
    AnmRegistry registry;
    registry.addClass(0);
    MemoryByteStream stream;
    EXPECT_EQ(registry.writeState(stream), 0);
    // A class is a presence word, 500 slot words and a closing -2; -1 stands for an empty slot.
    std::vector<int32_t> expected{1};
    expected.insert(expected.end(), 500, -1);
    expected.push_back(-2);
    // Absent classes write two words as well, so a class is known by its position. The image comes
    // to 502 + 399 * 2 = 1300 words.
    for (int c = 1; c < 400; ++c) {
        expected.push_back(0);
        expected.push_back(-2);
    }
    EXPECT_EQ(stream.bytes(), testkit::anm::words(expected));
}

TEST(AnmStateTest, WrittenStateReadsBack) {
    AnmRegistry registry;
    registry.addClass(0);
    registry.addClass(399);
    registry.createObject(7, "ab");
    const uint8_t data[] = {9, 8, 7, 6};
    registry.setObjectData(7, "ab", 4, data);
    registry.createObject(399499, "ZZ");
    registry.createObject(399000, nullptr);  // unattached
    MemoryByteStream stream;
    ASSERT_EQ(registry.writeState(stream), 0);
    // Records follow the ids, not the order of creation: 399000 comes before 399499 although it
    // was made later. No module is written as an empty name.
    const std::vector<testkit::anm::Record> records{
        {7, "ab", {9, 8, 7, 6}}, {399000, "", {}}, {399499, "ZZ", {}}};
    // Compared with a stream built by the test kit, so an error that writeState() and readState()
    // share would still show.
    EXPECT_EQ(stream.bytes(), testkit::anm::stateStream({0, 399}, records));

    AnmRegistry back;
    // The reader needs the tables beforehand; readState() does not make the classes it finds in
    // the stream.
    back.addClass(0);
    back.addClass(399);
    ASSERT_EQ(back.readState(stream), 0);
    AnmObject* seven = back.getObject(7);
    ASSERT_NE(seven, nullptr);
    EXPECT_EQ(seven->state, AnmObject::kHasData);
    EXPECT_EQ(seven->data, std::vector<uint8_t>({9, 8, 7, 6}));
    EXPECT_STREQ(seven->module->name(), "ab");
    EXPECT_EQ(back.getObject(399000)->module, nullptr);
    // Written as kNew without data, it comes back as kHasData, so a round trip does not keep the
    // difference between the two states.
    EXPECT_EQ(back.getObject(399000)->state, AnmObject::kHasData);
    EXPECT_STREQ(back.getObject(399499)->module->name(), "ZZ");
    EXPECT_EQ(back.findStateMod("ab")->state(), qvStateMod::kNotWanted);  // nothing loaded
}

TEST(AnmStateTest, BadStreamsAreRefusedAndChangeNothing) {
    const std::vector<uint8_t> good = testkit::anm::stateStream({0}, {{5, "ab", {1, 2}}});
    // Copies the good stream and overwrites four bytes, low byte first: 33 becomes 21 00 00 00 and
    // -4 becomes fc ff ff ff. The rest stays valid, so a refusal is due to that one word.
    auto withWordAt = [&](size_t offset, int32_t value) {
        std::vector<uint8_t> b = good;
        for (int i = 0; i < 4; ++i) b[offset + i] = static_cast<uint8_t>(value >> (8 * i));
        return b;
    };
    // Offsets in the record of object 5: class word 0, slots 4..20, then the
    // id at 24, name length 28, name 32, data length 35, data 39.
    struct Case {
        const char* what;
        // The last case counts from the end: 399 absent classes take 8 bytes each, so size - 399 *
        // 8 is the presence word of class 1 and 4 more is its closing word.
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"truncated", std::vector<uint8_t>(good.begin(), good.end() - 5)},
        {"empty", {}},
        {"name length above 32", withWordAt(28, 33)},
        {"name length zero", withWordAt(28, 0)},
        {"data past the end", withWordAt(35, 1 << 30)},
        {"negative data length", withWordAt(35, -4)},
        {"id of a class without a table", withWordAt(24, 1005)},
        {"index above 499", withWordAt(24, 500)},
        {"class above 399", withWordAt(24, 400000)},
        {"name of three letters", testkit::anm::stateStream({0}, {{5, "abc", {}}})},
        {"name of one letter", testkit::anm::stateStream({0}, {{5, "a", {}}})},
        {"presence word 2", withWordAt(0, 2)},
        {"negative word other than -1 and -2", withWordAt(24, -3)},
        {"absent class closed by -1", withWordAt(good.size() - 399 * 8 + 4, -1)},
    };
    for (const Case& c : cases) {
        AnmRegistry registry;
        registry.addClass(0);
        // A witness that was there before the read: it has to survive a refused stream untouched.
        registry.createObject(3, "cd");
        MemoryByteStream stream(c.bytes);
        EXPECT_EQ(registry.readState(stream), -1) << c.what;
        EXPECT_EQ(registry.getObject(5), nullptr) << c.what;
        EXPECT_EQ(registry.findStateMod("ab"), nullptr) << c.what;
        EXPECT_EQ(registry.getObject(3)->state, AnmObject::kNew) << c.what;
        // checkState() is static and judges the bytes alone, giving null when they are good. It
        // gets its own stream because readState() has already read from the other.
        MemoryByteStream again(c.bytes);
        EXPECT_NE(AnmRegistry::checkState(again), nullptr) << c.what;
    }
    AnmRegistry registry;
    registry.addClass(0);
    MemoryByteStream check(good);
    EXPECT_EQ(AnmRegistry::checkState(check), nullptr);
    MemoryByteStream stream(good);
    EXPECT_EQ(registry.readState(stream), 0);
    EXPECT_EQ(registry.getObject(5)->data, std::vector<uint8_t>({1, 2}));
}

}  // namespace
