// Intrusive lists: `ListItem`, the pair of links an object carries inside
// itself; `SelfListItem`, a polymorphic item that joins a list when it is
// built and leaves it when it is destroyed; and `PtrList`, a list of small
// separately allocated nodes standing for objects it does not own.
//
// A list of ListItems is not an object of its own: it is a chain of items
// joined by their links, and its head is one pointer-sized word (a
// `ListHead`) kept by whoever owns the list, naming one item's ListItem part
// (normally the first) or null. Only SelfListItem ever writes a head word;
// a user that unlinks an item with ListItem::remove mends its own.
//
// A listed class derives from SelfListItem (or ListItem), so a walker that
// follows `next` from the head word reaches the enclosing object with
// `listed<T>(item)`.
//
// Misuse (linking an item that is already linked, a SelfListItem without a
// head word) is a list error: `listFatalError` prints the message and ends
// the process with exit code 1 unless a hook is installed.
//
// Main thread only. A walker may destroy the item it stands on once it has
// read that item's `next`.
#pragma once

// The list errors' hook; tests install one that records the message. When
// the hook returns, the operation that failed changes nothing.
using ListErrorHook = void (*)(const char* message);
// Installs the hook (null: none) and returns the previous one.
ListErrorHook setListErrorHook(ListErrorHook hook);
// Passes the message to the hook when one is installed; otherwise writes it
// to the standard output (no line end added) and ends the process through
// the normal exit with code 1, so static destructors and exit handlers run.
void listFatalError(const char* message);

class ListItem {
public:
    ListItem() = default;
    // Links are never copied: a copy of a listed object would corrupt the
    // list it is in.
    ListItem(const ListItem&) = delete;
    ListItem& operator=(const ListItem&) = delete;

    ListItem* prev = nullptr;
    ListItem* next = nullptr;

    bool linked() const { return prev != nullptr || next != nullptr; }

    // Links `item` before the first item of the list that `list` (any of its
    // items) belongs to and returns it, the new first item, for the caller's
    // head word. A null list returns the item unlinked. A null or linked item
    // is a list error; the list is then returned unchanged.
    static ListItem* put_on_head(ListItem* item, ListItem* list);
    ListItem* put_on_head(ListItem* list) { return put_on_head(this, list); }
    // Links `item` after the last item of the list and returns it (the new
    // last item: the caller's head word stays as it is). Errors as above.
    static ListItem* put_on_tail(ListItem* item, ListItem* list);
    ListItem* put_on_tail(ListItem* list) { return put_on_tail(this, list); }

    // Links `item`, which must be unlinked, directly after this item.
    void insert_after(ListItem* item);
    // Unlinks this item (its neighbours join) and returns its old
    // predecessor; an unlinked item stays as it is.
    ListItem* remove();
    // Splits the chain before this item and returns the old predecessor;
    // this item keeps its `next` and heads the cut-off rest.
    ListItem* cut_before();
};

// The head word of a list.
using ListHead = ListItem*;

// The object whose ListItem part `item` is (null for null).
template <class T>
T* listed(ListItem* item) {
    return static_cast<T*>(item);
}

class SelfListItem : public ListItem {
public:
    // Joins the list whose head word `begin` points at: an empty list gets
    // this item as its head; otherwise at the tail (atTail: the head word is
    // unchanged, so items keep their order of creation) or at the head (the
    // head word then names this item). A null `begin` is a list error.
    SelfListItem(ListHead* begin, bool atTail);
    // The form of the global lists: joins the list as its newest item, the
    // one the head word names, directly before the item it named
    // (`putFirst`). A null `begin` leaves the item unlinked.
    explicit SelfListItem(ListHead* begin);
    // Moves the head word off this item (to its predecessor, else its
    // successor, else null) and unlinks it.
    virtual ~SelfListItem();

    // Leaves its list (the head word moved off it as by the destructor) and
    // links it directly before the item the head word names, then points the
    // head word at it. Nothing for a null `begin`; an item the head word
    // already names stays where it is.
    void putFirst(ListHead* begin);

    // The head word of the list this item belongs to.
    ListHead* begin = nullptr;

private:
    // Moves the head word off this item and unlinks it.
    void leave();
};

// One node of a PtrList: its links and the object it stands for.
struct PtrListNode : ListItem {
    void* object = nullptr;
    PtrListNode* nextNode() const { return static_cast<PtrListNode*>(next); }
};

class PtrList {
public:
    PtrList() = default;
    PtrList(const PtrList&) = delete;
    PtrList& operator=(const PtrList&) = delete;
    // Frees the nodes (deleteAll); the objects are untouched.
    virtual ~PtrList();

    // A new node for `object` at the tail (the same object twice gives two
    // nodes).
    void append(void* object);
    // Frees every node; the objects are untouched.
    void deleteAll();
    // Detaches `node` and everything after it and hands the chain, still
    // linked, to the caller, who frees it.
    virtual void cutFrom(PtrListNode* node);
    // Appends a chain of linked nodes that begins at `first`; the list owns
    // them from now on.
    virtual void appendChain(PtrListNode* first);

    PtrListNode* head = nullptr;
    PtrListNode* tail = nullptr;
};
