#pragma once
// A doubly linked list of object pointers: the chains of the cull tree's leaves and the
// cells of the broadphase grids. The list owns its nodes, never the objects. A node owns the
// node after it, so deleting the first node deletes the whole chain (iteratively: a cell may
// hold thousands of objects).

#include <memory>

namespace world {

class SceneObject;

class ObjectListNode {
public:
    explicit ObjectListNode(SceneObject* object) : object_(object) {}
    ~ObjectListNode();
    ObjectListNode(const ObjectListNode&) = delete;
    ObjectListNode& operator=(const ObjectListNode&) = delete;

    [[nodiscard]] SceneObject* object() const { return object_; }
    [[nodiscard]] ObjectListNode* previous() const { return previous_; }
    [[nodiscard]] ObjectListNode* next() const { return next_.get(); }

private:
    friend class ObjectList;
    ObjectListNode* previous_ = nullptr;
    std::unique_ptr<ObjectListNode> next_;
    SceneObject* object_;
};

class ObjectList {
public:
    ObjectList() = default;
    ObjectList(const ObjectList&) = delete;
    ObjectList& operator=(const ObjectList&) = delete;
    ObjectList(ObjectList&&) noexcept = default;
    ObjectList& operator=(ObjectList&&) noexcept = default;

    // Null when the list is empty.
    [[nodiscard]] ObjectListNode* first() const { return first_.get(); }
    [[nodiscard]] bool empty() const { return first_ == nullptr; }

    // Puts the object in front.
    void push(SceneObject* object);
    // Unlinks and deletes the first node holding the object; an absent object changes nothing.
    void remove(const SceneObject* object);
    void clear() { first_.reset(); }

private:
    std::unique_ptr<ObjectListNode> first_;
};

inline void objectListPush(ObjectList& list, SceneObject* object) { list.push(object); }
inline void objectListRemove(ObjectList& list, const SceneObject* object) { list.remove(object); }
inline void objectListClear(ObjectList& list) { list.clear(); }

}  // namespace world
