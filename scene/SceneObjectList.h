// SceneObjectList: the scene's objects in the order they were added, with
// the cursors that a pass, a script's walk and a restart hold into it; a
// node taken out moves every cursor that stood on it.
#ifndef KV_SCENE_SCENEOBJECTLIST_H
#define KV_SCENE_SCENEOBJECTLIST_H

class Object;

class SceneObjectList {
public:
    struct Node {
        Object* object;
        Node* next;
        Node* previous;
    };

    SceneObjectList() = default;
    SceneObjectList(const SceneObjectList&) = delete;
    SceneObjectList& operator=(const SceneObjectList&) = delete;

    // Appends object; the first node since the restart mark was cleared
    // becomes the mark.  False (the list unchanged) when out of memory.
    bool Append(Object* object);
    // Takes node out, clearing any cursor on it, and frees it.
    void Unlink(Node* node);
    // The number of nodes.
    int Count() const;
    // The object with this id, or null.
    Object* Find(int id) const;

    Node* Head() const { return head; }
    bool IsEmpty() const { return head == nullptr; }

    // The walk a script makes: Rewind puts the cursor on the first node and
    // answers whether the list is empty; Next moves on and answers the
    // object there; Current answers the object under the cursor.
    bool Rewind();
    Object* Next();
    Object* Current() const;

    // The node a pass stands on; a pass sets it, Unlink clears it.
    Node*& PassCursor() { return passCursor; }
    // Where a restart of the progressive drawing begins (null: nowhere).
    Node* RestartNode() const { return restartNode; }
    void ClearRestartNode() { restartNode = nullptr; }

private:
    Node* head = nullptr;
    Node* tail = nullptr;
    Node* passCursor = nullptr;
    Node* iterCursor = nullptr;
    Node* restartNode = nullptr;
};

#endif
