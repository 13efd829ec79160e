// The priority queue of both level-of-detail surfaces: insertion rules,
// flushes, the sea's and the terrain's zero and tie rules, and a long random
// run against a plain sorted model.
#include "marine/priority_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <vector>

namespace {

// Links hand-made nodes into a PriorityList under the sea's and the terrain's policies and
// compares the order, counts and front it reports with worked-out answers. The queue keeps two
// circular lists: new nodes enter the insertion list, and a flush moves them into the main list
// and sets the count back to zero. One helper reads a single circle, the other walks the whole
// queue through its successor call. The nodes are linked in place, so they stay in containers that
// do not move them while a list uses them.
struct Item : PriorityNode {
    int id = 0;
};

// The keys of one circular list from its head.
std::vector<float> keysOf(const PriorityNode* head) {
    std::vector<float> keys;
    if (!head) return keys;
    const PriorityNode* e = head;
    // The circle has no null end, so the head is read before the test: a single element whose next
    // is itself gives one key.
    do {
        keys.push_back(e->key);
        e = e->next;
    } while (e != head);
    return keys;
}

// Gives the walking order, which is sorted within each of the two lists but not across them. The
// cast holds because these tests link only Items into a queue.
std::vector<int> idsInQueueOrder(const PriorityList& list) {
    std::vector<int> ids;
    for (const PriorityNode* e = list.first(); e; e = list.successor(e))
        ids.push_back(static_cast<const Item*>(e)->id);
    return ids;
}

// The ids follow the order of the keys, so {5, 9, 1} gives key 9 the id 1. A deque growing at its
// end leaves the earlier items at their addresses.
std::deque<Item> makeItems(std::initializer_list<float> keys) {
    std::deque<Item> items;
    int id = 0;
    for (float k : keys) {
        items.emplace_back();
        items.back().key = k;
        items.back().id = id++;
    }
    return items;
}

TEST(PriorityListTest, InsertionListTakesHeadTailAndMiddlePlaces) {
    PriorityList split(kSeaSplitQueue);
    auto items = makeItems({5, 9, 1, 7, 7, 3});
    for (Item& it : items) split.insert(&it);
    // Falling order; an equal key goes before its equals (not lower than the
    // head becomes the head; in the middle, before the first not above it).
    EXPECT_EQ(keysOf(split.insertionHead()), (std::vector<float>{9, 7, 7, 5, 3, 1}));
    // The ids tell the equal keys apart: item 4 came after item 3 with the same 7 and stands
    // before it.
    EXPECT_EQ(idsInQueueOrder(split), (std::vector<int>{1, 4, 3, 0, 5, 2}));
    EXPECT_EQ(split.mainHead(), nullptr);
    EXPECT_EQ(static_cast<Item*>(split.front())->id, 1);

    PriorityList merge(kTerrainMergeQueue);
    auto more = makeItems({5, 9, 1, 7, 7, 3});
    for (Item& it : more) merge.insert(&it);
    EXPECT_EQ(keysOf(merge.insertionHead()), (std::vector<float>{1, 3, 5, 7, 7, 9}));
    EXPECT_EQ(static_cast<Item*>(merge.front())->id, 2);
}

TEST(PriorityListTest, FlushesAfterFiveHundredOrTwoHundredCountedOperations) {
    struct Case {
        PriorityPolicy policy;
        int flushAt;
    } cases[] = {
        {kSeaSplitQueue, 500}, {kTerrainSplitQueue, 500}, {kSeaMergeQueue, 200}, {kTerrainMergeQueue, 200}};
    for (const Case& c : cases) {
        PriorityList list(c.policy);
        std::deque<Item> items(c.flushAt);
        for (int k = 0; k < c.flushAt; ++k) {
            // The keys run from 1 to 101 (k = 0, 1, 2, 3 give 1, 38, 75, 11), with ties after 101
            // items. None is zero, since the sea's split queue would not count it and the flush
            // would come late.
            items[k].key = static_cast<float>((k * 37) % 101 + 1);
            items[k].id = k;
            list.insert(&items[k]);
            if (k < c.flushAt - 1) {
                EXPECT_EQ(list.mainHead(), nullptr);
                EXPECT_EQ(list.count(), k + 1);
            }
        }
        // The insertion that reaches the limit does the flush itself, so its own element is
        // already in the main list here.
        EXPECT_EQ(list.insertionHead(), nullptr);
        EXPECT_EQ(list.count(), 0);
        std::vector<float> keys = keysOf(list.mainHead());
        ASSERT_EQ(keys.size(), static_cast<size_t>(c.flushAt));
        if (c.policy.order == PriorityOrder::Falling)
            EXPECT_TRUE(std::is_sorted(keys.rbegin(), keys.rend()));
        else
            EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    }
    // A re-keying counts once.
    PriorityList list(kSeaMergeQueue);
    auto items = makeItems({4, 2});
    for (Item& it : items) list.insert(&it);
    // Two insertions and this re-keying make 3. The key falls from 4 to 1, below the other's 2, so
    // item 0 comes to the front of the rising queue.
    list.rekey(&items[0], 1);
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(static_cast<Item*>(list.front())->id, 0);
}

TEST(PriorityListTest, ZeroKeysGoToTheTailWithoutSearch) {
    // The sea: appended behind other zeros and not counted.
    PriorityList sea(kSeaSplitQueue);
    auto items = makeItems({0, 4, 0, 2});
    for (Item& it : items) sea.insert(&it);
    // Zeros keep their order of arrival, 0 before 2, unlike other equal keys, where the later one
    // goes first.
    EXPECT_EQ(idsInQueueOrder(sea), (std::vector<int>{1, 3, 0, 2}));
    EXPECT_EQ(sea.count(), 2);

    // The terrain: counted, but a zero never starts the flush itself.
    PriorityList terrain(kTerrainSplitQueue);
    std::deque<Item> many(501);
    for (int k = 0; k < 499; ++k) {
        many[k].key = static_cast<float>(k + 1);
        terrain.insert(&many[k]);
    }
    // After 499 counted keys this zero brings the count to 500 with no flush; the next non-zero
    // key sets it off.
    many[499].key = 0;
    terrain.insert(&many[499]);
    EXPECT_EQ(terrain.count(), 500);
    EXPECT_EQ(terrain.mainHead(), nullptr);
    many[500].key = 1000;
    terrain.insert(&many[500]);
    EXPECT_EQ(terrain.insertionHead(), nullptr);
    EXPECT_EQ(terrain.front(), &many[500]);
    EXPECT_EQ(terrain.mainHead()->prev, &many[499]);  // the zero stays last

    // Merge queues sort their zeros.
    PriorityList merge(kTerrainMergeQueue);
    auto diamonds = makeItems({3, 0, 1});
    for (Item& it : diamonds) merge.insert(&it);
    EXPECT_EQ(idsInQueueOrder(merge), (std::vector<int>{1, 2, 0}));
}

TEST(PriorityListTest, EqualHeadsGoToThePolicysList) {
    struct Case {
        PriorityPolicy policy;
        bool mainWins;
    } cases[] = {{kSeaSplitQueue, false},
                 {kSeaMergeQueue, false},
                 {kTerrainSplitQueue, true},
                 {kTerrainMergeQueue, true}};
    for (const Case& c : cases) {
        PriorityList list(c.policy);
        // The flush between the two insertions leaves one 5 at the head of each list, so only the
        // policy's tie rule can choose the front.
        auto items = makeItems({5, 5});
        list.insert(&items[0]);
        list.flush();
        list.insert(&items[1]);
        ASSERT_EQ(list.mainHead(), &items[0]);
        ASSERT_EQ(list.insertionHead(), &items[1]);
        EXPECT_EQ(list.front(), c.mainWins ? &items[0] : &items[1]);
        // A flush keeps the same element in front.
        PriorityNode* front = list.front();
        list.flush();
        EXPECT_EQ(list.front(), front);
    }
}

TEST(PriorityListTest, SuccessorWalksTheMainListThenTheInsertionList) {
    PriorityList list(kTerrainSplitQueue);
    auto items = makeItems({1, 8, 4, 6, 2});
    for (int k = 0; k < 3; ++k) list.insert(&items[k]);
    list.flush();
    list.insert(&items[3]);
    list.insert(&items[4]);
    // The main list 8, 4, 1 comes first and the insertion list 6, 2 after it, so 6 follows 1 here
    // although its key is higher.
    EXPECT_EQ(idsInQueueOrder(list), (std::vector<int>{1, 2, 0, 3, 4}));
    EXPECT_EQ(list.front(), &items[1]);
    // Removing heads and the last of a list keeps both lists whole.
    list.remove(&items[1]);
    list.remove(&items[3]);
    list.remove(&items[0]);
    EXPECT_EQ(idsInQueueOrder(list), (std::vector<int>{2, 4}));
    list.remove(&items[4]);
    list.remove(&items[2]);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.first(), nullptr);
    EXPECT_EQ(list.front(), nullptr);
}

TEST(PriorityListTest, RekeyAllVisitsEachElementOnceAndKeepsKeysWhenTimeRunsOut) {
    PriorityList list(kSeaSplitQueue);
    // Of the 1200 items 13 have key zero and are not counted. The other 1187 cause two flushes, so
    // the re-keying starts with elements in both lists.
    std::deque<Item> items(1200);
    for (int k = 0; k < 1200; ++k) {
        items[k].key = static_cast<float>(k % 97);
        items[k].id = k;
        list.insert(&items[k]);
    }
    std::vector<int> visits(1200, 0);
    list.rekeyAll(
        [&](PriorityNode* e) {
            Item* it = static_cast<Item*>(e);
            ++visits[it->id];
            // The new keys are all different, from 1200 down to 1, so item 0 must end in front.
            return static_cast<float>(1200 - it->id);
        },
        [] { return true; });
    EXPECT_TRUE(std::all_of(visits.begin(), visits.end(), [](int v) { return v == 1; }));
    EXPECT_EQ(list.size(), 1200u);
    EXPECT_EQ(list.front(), &items[0]);

    // Out of time after 10: the rest keep their keys.
    int allowed = 10;
    // The test answers true ten times and then false. 5000 is above every key of the first pass,
    // so it marks exactly the re-keyed elements.
    list.rekeyAll([](PriorityNode*) { return 5000.0f; }, [&] { return allowed-- > 0; });
    int rekeyed = 0;
    for (const Item& it : items) rekeyed += it.key == 5000.0f;
    EXPECT_EQ(rekeyed, 10);
    EXPECT_EQ(list.size(), 1200u);
}

// Many insertions, removals and re-keyings against a sorted model: the
// queue's front is always the model's best, and both lists stay sorted.
TEST(PriorityListTest, RandomOperationsAgreeWithASortedModel) {
    for (const PriorityPolicy& policy :
         {kSeaSplitQueue, kSeaMergeQueue, kTerrainSplitQueue, kTerrainMergeQueue}) {
        PriorityList list(policy);
        std::deque<Item> items(700);
        std::vector<Item*> in;
        std::mt19937 rng(7);
        // Only 41 different keys for up to 700 items, so ties and zeros come up often. That is why
        // the model below compares the front's key and not the element.
        std::uniform_int_distribution<int> keyOf(0, 40);
        for (size_t k = 0; k < items.size(); ++k) items[k].id = static_cast<int>(k);
        size_t next = 0;
        const bool falling = policy.order == PriorityOrder::Falling;
        for (int op = 0; op < 20000; ++op) {
            const int what = rng() % 3;
            // An empty queue forces an insertion whatever was drawn. Once all items have been
            // used, a draw of 0 falls through to the re-keying branch.
            if ((what == 0 && next < items.size()) || in.empty()) {
                // Removed items are not used again, so an empty queue with none left ends the run.
                if (next == items.size()) break;
                items[next].key = static_cast<float>(keyOf(rng));
                list.insert(&items[next]);
                in.push_back(&items[next++]);
            } else if (what == 1) {
                const size_t at = rng() % in.size();
                list.remove(in[at]);
                in.erase(in.begin() + static_cast<long>(at));
            } else {
                list.rekey(in[rng() % in.size()], static_cast<float>(keyOf(rng)));
            }
            ASSERT_EQ(list.size(), in.size());
            if (in.empty()) continue;
            float best = in[0]->key;
            for (Item* it : in) best = falling ? std::max(best, it->key) : std::min(best, it->key);
            ASSERT_EQ(list.front()->key, best);
            // Either head may be null; its keys are then an empty vector, which counts as sorted.
            for (const PriorityNode* head : {list.mainHead(), list.insertionHead()}) {
                std::vector<float> keys = keysOf(head);
                // is_sorted looks for rising order, so a falling list is read from its back.
                if (falling)
                    ASSERT_TRUE(std::is_sorted(keys.rbegin(), keys.rend()));
                else
                    ASSERT_TRUE(std::is_sorted(keys.begin(), keys.end()));
            }
        }
    }
}

}  // namespace
