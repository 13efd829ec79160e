// Intrusive lists and their error report.
#include "engine/intrusive_list.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Links items through their own next and prev pointers. ListItem does the relinking, SelfListItem
// also keeps an owner's head word up to date as items join and leave, and PtrList holds outside
// pointers in nodes it allocates, tracking both ends. Misuse goes to listFatalError, whose hook
// may return, so its callers then back out without linking.
ListErrorHook listErrorHook = nullptr;

constexpr const char* kPutOnHeadError = "ListItem::put_on_head():this==NULL||next!=NULL||prev!=NULL";
constexpr const char* kPutOnTailError = "ListItem::put_on_tail():this==NULL||next!=NULL||prev!=NULL";
constexpr const char* kNoBeginError = "SelfListItem() : begin==NULL";

}  // namespace

ListErrorHook setListErrorHook(ListErrorHook hook) {
    ListErrorHook previous = listErrorHook;
    listErrorHook = hook;
    return previous;
}

void listFatalError(const char* message) {
    if (listErrorHook) {
        listErrorHook(message);
        return;
    }
    std::fputs(message, stdout);
    std::fflush(stdout);
    std::exit(1);
}

namespace {

// Links an unlinked item before the first or after the last item of the
// list `list` belongs to.
ListItem* linkAtEnd(ListItem* item, ListItem* list, bool atHead, const char* error) {
    // Without a list the item stands alone and comes back unchecked.
    if (!list) return item;
    // An item with a link set already has neighbours, which relinking would leave pointing at it.
    // Returning the list lets a caller that stores the result keep its head.
    if (!item || item->next || item->prev) {
        listFatalError(error);
        return list;
    }
    ListItem* end = list;
    if (atHead) {
        while (end->prev) end = end->prev;
        end->prev = item;
        item->next = end;
    } else {
        while (end->next) end = end->next;
        end->next = item;
        item->prev = end;
    }
    return item;
}

}  // namespace

ListItem* ListItem::put_on_head(ListItem* item, ListItem* list) {
    return linkAtEnd(item, list, true, kPutOnHeadError);
}

ListItem* ListItem::put_on_tail(ListItem* item, ListItem* list) {
    return linkAtEnd(item, list, false, kPutOnTailError);
}

// The item's old links are overwritten unchecked, so it must be unlinked beforehand.
void ListItem::insert_after(ListItem* item) {
    if (!item) return;
    item->prev = this;
    item->next = next;
    if (next) next->prev = item;
    next = item;
}

ListItem* ListItem::remove() {
    ListItem* predecessor = prev;
    if (next) next->prev = prev;
    if (prev) prev->next = next;
    prev = nullptr;
    next = nullptr;
    return predecessor;
}

ListItem* ListItem::cut_before() {
    ListItem* predecessor = prev;
    if (prev) prev->next = nullptr;
    prev = nullptr;
    return predecessor;
}

SelfListItem::SelfListItem(ListHead* head, bool atTail) {
    if (!head) {
        listFatalError(kNoBeginError);
        return;
    }
    if (!*head) {
        *head = this;
    } else if (atTail) {
        put_on_tail(*head);
    } else {
        *head = put_on_head(*head);
    }
    begin = head;
}

SelfListItem::SelfListItem(ListHead* head) {
    putFirst(head);
}

SelfListItem::~SelfListItem() {
    leave();
}

// The head word moves only if it points at this item, and this must happen before remove clears
// the links it reads.
void SelfListItem::leave() {
    // An item built without a head word was never linked.
    if (begin && *begin == this) *begin = prev ? prev : next;
    remove();
}

void SelfListItem::putFirst(ListHead* head) {
    if (!head) return;
    if (*head == this) {
        begin = head;
        return;
    }
    // Leaving first matters when this item is already a neighbour of the head: its old links must
    // be closed before new ones are set.
    leave();
    if (ListItem* h = *head) {
        if (h->prev) h->prev->next = this;
        prev = h->prev;
        h->prev = this;
        next = h;
    }
    *head = this;
    begin = head;
}

PtrList::~PtrList() {
    deleteAll();
}

void PtrList::append(void* object) {
    auto* node = new PtrListNode;
    node->object = object;
    if (!head) {
        head = tail = node;
        return;
    }
    tail->insert_after(node);
    tail = node;
}

void PtrList::deleteAll() {
    PtrListNode* node = head;
    while (node) {
        // Read before the delete, which frees the link.
        PtrListNode* following = node->nextNode();
        delete node;
        node = following;
    }
    head = tail = nullptr;
}

// Detaches the node and all after it without deleting them, so the caller must keep the chain.
// From a, b, c, cutting at b leaves a as head and tail, with b and c still linked.
void PtrList::cutFrom(PtrListNode* node) {
    if (!node) return;
    if (node == head) {
        head = tail = nullptr;
        return;
    }
    // Taken before cut_before clears prev.
    tail = static_cast<PtrListNode*>(node->prev);
    node->cut_before();
}

// Takes over the nodes themselves, so deleteAll will free them; first must be the start of its
// chain.
void PtrList::appendChain(PtrListNode* first) {
    if (!first) return;
    if (!head) {
        head = first;
    } else {
        first->prev = tail;
        tail->next = first;
    }
    PtrListNode* last = first;
    while (last->nextNode()) last = last->nextNode();
    tail = last;
}
