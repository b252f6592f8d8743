#pragma once
// A node of a singly linked chain of pointers: the aircraft keeps, for each part, the
// chain of the joints that hang on it, and builds with it the list of the parts below a
// part when a branch breaks off or a gear branch is shown or hidden. The values are not
// owned; the nodes after a node are, so deleting the head frees the whole chain (one
// node at a time: a long chain does not deepen the stack). Main thread only.

#include <memory>
#include <utility>

namespace flight {

template <typename T>
class ListNode {
public:
    explicit ListNode(T* nodeValue) : value(nodeValue) {}
    virtual ~ListNode() {
        std::unique_ptr<ListNode> rest = std::move(next);
        while (rest) {
            rest = std::move(rest->next);
        }
    }
    ListNode(const ListNode&) = delete;
    ListNode& operator=(const ListNode&) = delete;

    // Links `list` behind the last node of this chain.
    void append(std::unique_ptr<ListNode> list) {
        ListNode* last = this;
        while (last->next) {
            last = last->next.get();
        }
        last->next = std::move(list);
    }

    T* value;
    std::unique_ptr<ListNode> next;
};

// Appends a node of `value` to the chain held by `head`, which may be empty.
template <typename T>
void appendToList(std::unique_ptr<ListNode<T>>& head, T* value) {
    auto node = std::make_unique<ListNode<T>>(value);
    if (head) {
        head->append(std::move(node));
    } else {
        head = std::move(node);
    }
}

}  // namespace flight
