// ItemList: an untyped singly linked list with a cursor.  Items are pointers
// the list never owns.
#ifndef KV_SCENE_ITEMLIST_H
#define KV_SCENE_ITEMLIST_H

class ItemList {
public:
    ItemList();
    ~ItemList();  // frees the nodes, not the items
    ItemList(const ItemList&) = delete;
    ItemList& operator=(const ItemList&) = delete;

    // Appends at the tail; the cursor goes back to the first item.
    void Append(void* item);
    // Cursor := first item.
    void Rewind();
    // The item at the cursor (null at the end); then the cursor moves step
    // nodes on (not at all for step < 1), stopping at the end.
    void* Next(int step = 1);
    // Removes every node holding item; answers how many; cursor rewound.
    int Remove(void* item);
    // Removes all nodes; answers how many.
    int Clear();
    int Count() const { return count; }

private:
    struct Node {
        Node* next;
        void* item;
    };
    Node head;      // sentinel, holds no item
    Node* tail;
    Node* cursor;   // node of the next item, null at the end
    int count;
};

#endif
