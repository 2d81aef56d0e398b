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
    for (int depth = 0; depth < maximumTreeDepth && isTreeNode(node); ++depth) {
        const Children& children = childrenOf(node);
        // The last child whose first page is at or before the index.
        const auto after
            = std::upper_bound(children.cbegin(), children.cend(), index,
                               [](int wanted, const std::pair<int, QPDFObjectHandle>& child) {
                                   return wanted < child.first;
                               });
        if (after == children.cbegin()) {
            return QPDFObjectHandle::newNull();
        }
        const auto& [first, child] = *std::prev(after);
        index -= first;
        node = child;
    }
    return node.isDictionary() && !isTreeNode(node) && index == 0 ? node
                                                                  : QPDFObjectHandle::newNull();
}

// Children that are not dictionaries hold no pages; a child node that gives no count makes the
// rest of its siblings unreachable, as it would make their places unknown.
const PageTreeIndex::Children& PageTreeIndex::childrenOf(QPDFObjectHandle node)
{
    const QPDFObjGen id = node.getObjGen();
    const auto kept = m_children.find(id);
    if (kept != m_children.end()) {
        return kept->second;
    }
    Children children;
    int first = 0;
    for (QPDFObjectHandle kid : node.getKey("/Kids").aitems()) {
        if (!kid.isDictionary()) {
            continue;
        }
        const int count = isTreeNode(kid) ? countOf(kid) : 1;
        if (count < 0) {
            break;
        }
        children.emplace_back(first, kid);
        first += count;
    }
    return m_children.emplace(id, std::move(children)).first->second;
}

} // namespace zelmora::Model
