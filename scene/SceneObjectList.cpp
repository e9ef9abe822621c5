// The scene's object list and its cursors.
#include "scene/SceneObjectList.h"

#include <new>

#include "scene/Object.h"

bool SceneObjectList::Append(Object* object) {
    Node* node = new (std::nothrow) Node{object, nullptr, tail};
    if (!node) return false;
    if (tail)
        tail->next = node;
    else
        head = node;
    tail = node;
    // The mark stays on the first node appended since it was cleared: after A, B and C it is still
    // A, until ClearRestartNode or Unlink of A lets the next Append set it.
    if (!restartNode) restartNode = node;
    return true;
}

int SceneObjectList::Count() const {
    int n = 0;
    for (Node* p = head; p; p = p->next) ++n;
    return n;
}

void SceneObjectList::Unlink(Node* node) {
    if (node->previous)
        node->previous->next = node->next;
    else
        head = node->next;
    if (node->next)
        node->next->previous = node->previous;
    else
        tail = node->previous;
    // Cursors are cleared, not moved to a neighbour, so a script's walk whose node goes ends here:
    // Next answers null until Rewind. Only the node is freed; its object is left to the caller.
    if (passCursor == node) passCursor = nullptr;
    if (iterCursor == node) iterCursor = nullptr;
    if (restartNode == node) restartNode = nullptr;
    delete node;
}

Object* SceneObjectList::Find(int id) const {
    for (Node* p = head; p; p = p->next)
        if (p->object && p->object->GetId() == id) return p->object;
    return nullptr;
}

bool SceneObjectList::Rewind() {
    iterCursor = head;
    return head == nullptr;
}

Object* SceneObjectList::Next() {
    // Steps before it answers, so after Rewind the first object comes from Current, and Next gives
    // the second.
    if (iterCursor) iterCursor = iterCursor->next;
    return iterCursor ? iterCursor->object : nullptr;
}

Object* SceneObjectList::Current() const { return iterCursor ? iterCursor->object : nullptr; }
