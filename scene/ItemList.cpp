// The untyped list with a cursor.
#include "scene/ItemList.h"

// Keeps the items behind a sentinel node, so that appending and unlinking need no special case for
// the first one. tail points at the sentinel while the list is empty, and Append, Remove and Clear
// each end by rewinding the cursor.
ItemList::ItemList() : head{nullptr, nullptr}, tail(&head), cursor(nullptr), count(0) {}

ItemList::~ItemList()
{
    Clear();
}

void ItemList::Append(void* item)
{
    Node* node = new Node{nullptr, item};
    tail->next = node;
    tail = node;
    ++count;
    Rewind();
}

void ItemList::Rewind()
{
    cursor = head.next;
}

void* ItemList::Next(int step)
{
    if (!cursor)
        return nullptr;
    void* item = cursor->item;
    for (int k = 0; k < step && cursor; ++k)
        cursor = cursor->next;
    return item;
}

int ItemList::Remove(void* item)
{
    int removed = 0;
    Node* before = &head;
    while (Node* node = before->next) {
        if (node->item == item) {
            before->next = node->next;
            // When the last node goes, tail must step back, or the next Append would write through
            // a freed node.
            if (tail == node)
                tail = before;
            delete node;
            ++removed;
        } else {
            before = node;
        }
    }
    count -= removed;
    Rewind();
    return removed;
}

int ItemList::Clear()
{
    int removed = 0;
    Node* node = head.next;
    while (node) {
        Node* next = node->next;
        delete node;
        node = next;
        ++removed;
    }
    head.next = nullptr;
    tail = &head;
    count = 0;
    Rewind();
    return removed;
}
