#include "viewer/model/pdf/content/pagetreeindex.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zelmora::Model {

namespace {

bool isPage(QPDFObjectHandle node)
{
    return node.isDictionary()
        && (node.getKey("/Type").isNameAndEquals("/Page") || !node.hasKey("/Kids"));
}

} // namespace

void PageTreeIndex::setDocument(QPDF& pdf)
{
    m_pdf = &pdf;
}

// Poppler reads a count as a number of any kind, and takes a root that is a page for a document
// of that page.
int PageTreeIndex::pageCount()
{
    QPDFObjectHandle root = m_pdf->getRoot().getKey("/Pages");
    if (!root.isDictionary()) {
        return 0;
    }
    QPDFObjectHandle count = root.getKey("/Count");
    if (!count.isNumber()) {
        return root.getKey("/Type").isNameAndEquals("/Page") ? 1 : 0;
    }
    const double value = count.getNumericValue();
    if (!(value >= 1) || value > double(std::numeric_limits<int>::max())) {
        return 0;
    }
    return int(value);
}

QPDFObjectHandle PageTreeIndex::page(int index)
{
    if (index < 0) {
        return QPDFObjectHandle::newNull();
    }
    start();
    while (std::size_t(index) >= m_pages.size() && readNext()) { }
    return std::size_t(index) < m_pages.size() ? m_pdf->getObject(m_pages[std::size_t(index)])
                                               : QPDFObjectHandle::newNull();
}

void PageTreeIndex::start()
{
    if (m_started) {
        return;
    }
    m_started = true;
    QPDFObjectHandle root = m_pdf->getRoot().getKey("/Pages");
    if (!root.isIndirect() || !root.isDictionary()) {
        m_ended = true;
    } else if (!root.getKey("/Count").isNumber() && root.getKey("/Type").isNameAndEquals("/Page")) {
        m_pages.push_back(root.getObjGen());
        m_ended = true;
    } else {
        m_levels.push_back({root.getObjGen(), 0});
    }
}

// One step of Poppler's walk: a kid that is no indirect object, or a node without kids, ends the
// tree; a kid met again on the way down from the root is passed over, as is one of no known kind;
// a dictionary that is marked a page or has no /Kids is a page; any other dictionary is a node.
bool PageTreeIndex::readNext()
{
    if (m_ended || m_levels.empty()) {
        return false;
    }
    Level& level = m_levels.back();
    QPDFObjectHandle kids = m_pdf->getObject(level.node).getKey("/Kids");
    if (!kids.isArray()) {
        m_ended = true;
        return false;
    }
    if (level.nextKid >= kids.getArrayNItems()) {
        m_levels.pop_back();
        if (!m_levels.empty()) {
            ++m_levels.back().nextKid;
        }
        return true;
    }
    QPDFObjectHandle kid = kids.getArrayItem(level.nextKid);
    if (!kid.isIndirect()) {
        m_ended = true;
        return false;
    }
    const QPDFObjGen id = kid.getObjGen();
    const bool onTheWay = std::any_of(m_levels.cbegin(), m_levels.cend(),
                                      [id](const Level& above) { return above.node == id; });
    if (onTheWay || !kid.isDictionary()) {
        ++level.nextKid;
    } else if (isPage(kid)) {
        m_pages.push_back(id);
        ++level.nextKid;
    } else {
        m_levels.push_back({id, 0});
    }
    return true;
}

} // namespace zelmora::Model
