/*
 * Finds a page by walking a qpdf page tree downward and subtracting the page counts of the
 * children it passes. Each node's /Kids are read lazily, in order, only as far as the index asked
 * for. What was read is kept per node object, so later lookups start from there.
 */
#include "viewer/model/pdf/pagetreeindex.h"

#include <algorithm>

namespace zelmora::Model {

namespace {

// Deeper page trees are hostile.
constexpr int maximumTreeDepth = 64;

bool isTreeNode(QPDFObjectHandle node)
{
    return node.isDictionary() && node.getKey("/Kids").isArray();
}

int countOf(QPDFObjectHandle node)
{
    QPDFObjectHandle count = node.getKey("/Count");
    // A /Count that is not an integer gives -1. readNext takes that as an unknown place and reads
    // no siblings after it.
    return count.isInteger() ? count.getIntValueAsInt() : -1;
}

} // namespace

PageTreeIndex::PageTreeIndex(QPDF& pdf)
    : m_pdf(pdf)
{ }

int PageTreeIndex::pageCount()
{
    return countOf(m_pdf.getRoot().getKey("/Pages"));
}

QPDFObjectHandle PageTreeIndex::page(int index)
{
    QPDFObjectHandle node = m_pdf.getRoot().getKey("/Pages");
    // A node still inside the tree after 64 levels fails the leaf test below and gives null.
    for (int depth = 0; depth < maximumTreeDepth && isTreeNode(node); ++depth) {
        const Child* child = childHolding(node, index);
        if (child == nullptr) {
            return QPDFObjectHandle::newNull();
        }
        // Example: kids with counts 3, 5 and 2 start at 0, 3 and 8, so index 6 goes into the
        // second kid as index 3.
        index -= child->first;
        node = child->node;
    }
    // A leaf holds exactly one page, so the remaining index must be 0 there.
    return node.isDictionary() && !isTreeNode(node) && index == 0 ? node
                                                                  : QPDFObjectHandle::newNull();
}

const PageTreeIndex::Child* PageTreeIndex::childHolding(QPDFObjectHandle node, int index)
{
    auto [entry, added] = m_children.try_emplace(node.getObjGen());
    Children& children = entry->second;
    if (added) {
        children.kids = node.getKey("/Kids");
    }
    // Keeps reading until the last child read ends past the index, or the kids run out.
    while (!children.complete
           && (children.read.empty()
               || children.read.back().first + children.read.back().count <= index)) {
        readNext(children);
    }
    // The last child whose first page is at or before the index.
    const auto after
        = std::upper_bound(children.read.cbegin(), children.read.cend(), index,
                           [](int wanted, const Child& child) { return wanted < child.first; });
    if (after == children.read.cbegin()) {
        return nullptr;
    }
    const Child& child = *std::prev(after);
    // Children read are contiguous, but one with count 0 holds nothing, so an index that lands on
    // it gives null.
    return index < child.first + child.count ? &child : nullptr;
}

// Children that are not dictionaries hold no pages; a child node that gives no count makes the
// places of the children after it unknown, so they are not read.
void PageTreeIndex::readNext(Children& children)
{
    if (children.nextKid >= children.kids.getArrayNItems()) {
        children.complete = true;
        return;
    }
    QPDFObjectHandle kid = children.kids.getArrayItem(children.nextKid++);
    // A non-dictionary kid is skipped without taking up any page index.
    if (!kid.isDictionary()) {
        return;
    }
    const int count = isTreeNode(kid) ? countOf(kid) : 1;
    if (count < 0) {
        children.complete = true;
        return;
    }
    const int first
        = children.read.empty() ? 0 : children.read.back().first + children.read.back().count;
    children.read.push_back({first, count, kid});
}

} // namespace zelmora::Model
