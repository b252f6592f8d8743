#include "world/culling/object_list.h"

#include <utility>

namespace world {

ObjectListNode::~ObjectListNode() {
    // Each step detaches the rest of the chain before the current node goes, so no
    // destructor ever recurses.
    std::unique_ptr<ObjectListNode> rest = std::move(next_);
    while (rest) {
        rest = std::move(rest->next_);
    }
}

void ObjectList::push(SceneObject* object) {
    auto node = std::make_unique<ObjectListNode>(object);
    if (first_) {
        first_->previous_ = node.get();
    }
    node->next_ = std::move(first_);
    first_ = std::move(node);
}

void ObjectList::remove(const SceneObject* object) {
    std::unique_ptr<ObjectListNode>* link = &first_;
    while (*link && (*link)->object_ != object) {
        link = &(*link)->next_;
    }
    if (!*link) {
        return;
    }
    std::unique_ptr<ObjectListNode> removed = std::move(*link);
    *link = std::move(removed->next_);
    if (*link) {
        (*link)->previous_ = removed->previous_;
    }
}

}  // namespace world
