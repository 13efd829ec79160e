// Intrusive lists: linking at either end from any member, removal and
// splitting, the head word kept by self-listed items, the pointer list's
// nodes, and the list errors.
#include "engine/intrusive_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> errors;
void recordError(const char* message) {
    errors.emplace_back(message);
}

class ListTest : public ::testing::Test {
protected:
    void SetUp() override {
        errors.clear();
        previous_ = setListErrorHook(recordError);
    }
    void TearDown() override { setListErrorHook(previous_); }

private:
    ListErrorHook previous_ = nullptr;
};

// The chain from its first item, checking every back link on the way.
std::vector<const ListItem*> chain(const ListItem* any) {
    std::vector<const ListItem*> items;
    if (!any) return items;
    while (any->prev) any = any->prev;
    for (const ListItem* i = any; i; i = i->next) {
        if (i->next) {
            EXPECT_EQ(i->next->prev, i);
        }
        items.push_back(i);
    }
    return items;
}

TEST_F(ListTest, LinkingAtEitherEnd) {
    ListItem a, b, c, d, e;
    // A null list: the item comes back unlinked.
    EXPECT_EQ(a.put_on_head(nullptr), &a);
    EXPECT_EQ(a.put_on_tail(nullptr), &a);
    EXPECT_FALSE(a.linked());

    // put_on_tail answers the new last item; the first stays first.
    EXPECT_EQ(b.put_on_tail(&a), &b);
    EXPECT_EQ(c.put_on_tail(&a), &c);
    EXPECT_EQ(chain(&a), (std::vector<const ListItem*>{&a, &b, &c}));

    // From a middle or last item, put_on_head still links before the first.
    EXPECT_EQ(d.put_on_head(&b), &d);
    EXPECT_EQ(e.put_on_head(&c), &e);
    EXPECT_EQ(chain(&c), (std::vector<const ListItem*>{&e, &d, &a, &b, &c}));
    EXPECT_EQ(e.prev, nullptr);
    EXPECT_TRUE(errors.empty());
}

TEST_F(ListTest, LinkingALinkedOrNullItemIsAListError) {
    ListItem a, b;
    b.put_on_tail(&a);
    struct Case {
        ListItem* item;
        bool head;
        const char* message;
    } cases[] = {
        {&b, true, "ListItem::put_on_head():this==NULL||next!=NULL||prev!=NULL"},
        {&a, false, "ListItem::put_on_tail():this==NULL||next!=NULL||prev!=NULL"},
        {nullptr, true, "ListItem::put_on_head():this==NULL||next!=NULL||prev!=NULL"},
        {nullptr, false, "ListItem::put_on_tail():this==NULL||next!=NULL||prev!=NULL"},
    };
    for (const Case& c : cases) {
        errors.clear();
        ListItem* result = c.head ? ListItem::put_on_head(c.item, &a) : ListItem::put_on_tail(c.item, &a);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], c.message);
        // The hook returned: the list is as it was.
        EXPECT_EQ(result, &a);
        EXPECT_EQ(chain(&a), (std::vector<const ListItem*>{&a, &b}));
    }
}

TEST_F(ListTest, RemoveInsertAndCut) {
    ListItem only;
    only.put_on_head(nullptr);
    EXPECT_EQ(only.remove(), nullptr);
    EXPECT_FALSE(only.linked());
    EXPECT_EQ(only.remove(), nullptr);  // unlinked: nothing happens

    ListItem a, b, c, d;
    b.put_on_tail(&a);
    c.put_on_tail(&a);
    EXPECT_EQ(b.remove(), &a);
    EXPECT_FALSE(b.linked());
    EXPECT_EQ(chain(&a), (std::vector<const ListItem*>{&a, &c}));
    a.insert_after(&b);
    c.insert_after(&d);
    EXPECT_EQ(chain(&c), (std::vector<const ListItem*>{&a, &b, &c, &d}));
    EXPECT_EQ(c.remove(), &b);  // a middle item: its neighbours join
    EXPECT_EQ(chain(&a), (std::vector<const ListItem*>{&a, &b, &d}));
    EXPECT_EQ(d.remove(), &b);  // the last item
    EXPECT_EQ(b.next, nullptr);

    ListItem x, y, z;
    y.put_on_tail(&x);
    z.put_on_tail(&x);
    EXPECT_EQ(y.cut_before(), &x);
    EXPECT_EQ(chain(&x), (std::vector<const ListItem*>{&x}));
    EXPECT_EQ(chain(&z), (std::vector<const ListItem*>{&y, &z}));
    EXPECT_EQ(y.cut_before(), nullptr);  // already first
}

struct Listed : SelfListItem {
    Listed(ListHead* head, bool atTail, int id_) : SelfListItem(head, atTail), id(id_) {}
    Listed(ListHead* head, int id_) : SelfListItem(head), id(id_) {}
    int id;
};

std::vector<int> walk(ListHead head) {
    std::vector<int> ids;
    for (ListItem* i = head; i; i = i->next) ids.push_back(listed<Listed>(i)->id);
    return ids;
}

TEST_F(ListTest, SelfListedItemsKeepTheHeadWord) {
    // At the tail: the order of creation, the head word on the first.
    ListHead tailed = nullptr;
    {
        Listed a(&tailed, true, 1), b(&tailed, true, 2), c(&tailed, true, 3);
        EXPECT_EQ(walk(tailed), (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(tailed, &a);
    }
    EXPECT_EQ(tailed, nullptr);

    // At the head: the newest first.
    ListHead headed = nullptr;
    Listed h1(&headed, false, 1), h2(&headed, false, 2);
    EXPECT_EQ(walk(headed), (std::vector<int>{2, 1}));

    // The global lists' form: walked from the head word in reverse order of
    // construction.
    ListHead global = nullptr;
    auto* g1 = new Listed(&global, 1);
    auto* g2 = new Listed(&global, 2);
    auto* g3 = new Listed(&global, 3);
    EXPECT_EQ(walk(global), (std::vector<int>{3, 2, 1}));

    // Destroying an item the head word does not name leaves the word alone.
    delete g2;
    EXPECT_EQ(global, g3);
    EXPECT_EQ(walk(global), (std::vector<int>{3, 1}));
    // Destroying the named item moves the word to its successor (no
    // predecessor here), then to null when the last one goes.
    delete g3;
    EXPECT_EQ(global, g1);
    delete g1;
    EXPECT_EQ(global, nullptr);
    EXPECT_TRUE(errors.empty());
}

TEST_F(ListTest, PutFirstAndTheHeadWordsPredecessor) {
    // The head word need not name the first item: putFirst links the item
    // between the named item and its predecessor, and destroying the named
    // item moves the word to that predecessor.
    ListHead head = nullptr;
    Listed a(&head, true, 1), b(&head, true, 2), c(&head, true, 3);
    head = &b;
    Listed d(&head, 4);
    EXPECT_EQ(head, &d);
    EXPECT_EQ(walk(&a), (std::vector<int>{1, 4, 2, 3}));
    c.putFirst(&head);  // from the tail to before d
    EXPECT_EQ(head, &c);
    EXPECT_EQ(walk(&a), (std::vector<int>{1, 3, 4, 2}));
    c.putFirst(&head);  // already named: stays
    EXPECT_EQ(walk(&a), (std::vector<int>{1, 3, 4, 2}));
    {
        Listed e(&head, 5);
        EXPECT_EQ(walk(&a), (std::vector<int>{1, 5, 3, 4, 2}));
    }
    EXPECT_EQ(head, &a);  // e had a predecessor
    EXPECT_EQ(walk(&a), (std::vector<int>{1, 3, 4, 2}));
}

TEST_F(ListTest, ASelfListedItemWithoutAHeadWord) {
    {
        Listed lost(nullptr, true, 1);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], "SelfListItem() : begin==NULL");
        EXPECT_FALSE(lost.linked());
    }
    {
        // The global form reports nothing and stays unlinked; destroying it
        // is harmless.
        Listed loose(nullptr, 2);
        EXPECT_EQ(loose.begin, nullptr);
        EXPECT_FALSE(loose.linked());
    }
    EXPECT_EQ(errors.size(), 1u);
}

std::vector<void*> objects(const PtrList& list) {
    std::vector<void*> out;
    for (PtrListNode* n = list.head; n; n = n->nextNode()) out.push_back(n->object);
    return out;
}

TEST_F(ListTest, PointerList) {
    int a = 0, b = 0, c = 0;
    PtrList list;
    list.deleteAll();  // empty stays empty
    EXPECT_EQ(list.head, nullptr);
    list.append(&a);
    list.append(&b);
    list.append(&a);  // twice: two nodes
    list.append(&c);
    EXPECT_EQ(objects(list), (std::vector<void*>{&a, &b, &a, &c}));

    // Cutting after the head: the list ends at the node's predecessor and
    // the chain passes to the caller, still linked.
    PtrListNode* third = list.head->nextNode()->nextNode();
    list.cutFrom(third);
    EXPECT_EQ(objects(list), (std::vector<void*>{&a, &b}));
    EXPECT_EQ(list.tail->next, nullptr);
    EXPECT_EQ(third->prev, nullptr);
    EXPECT_EQ(third->nextNode()->object, &c);

    // Appending the chain back.
    list.appendChain(third);
    EXPECT_EQ(objects(list), (std::vector<void*>{&a, &b, &a, &c}));
    EXPECT_EQ(list.tail->object, &c);

    // Cutting from the head empties the list without freeing a node.
    PtrListNode* first = list.head;
    list.cutFrom(first);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
    PtrList other;
    other.appendChain(first);
    EXPECT_EQ(objects(other), (std::vector<void*>{&a, &b, &a, &c}));
}

TEST(ListErrorTest, WithoutAHookAListErrorEndsTheProcessWithCode1) {
    ListItem a, b;
    b.put_on_tail(&a);
    EXPECT_EXIT(ListItem::put_on_head(&b, &a), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(Listed(nullptr, true, 0), ::testing::ExitedWithCode(1), "");
}

}  // namespace
