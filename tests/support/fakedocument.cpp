/*
 * Hands out pages through the test's maker only for indices from zero to one below the page count,
 * and returns null for every other index.
 */
#include "tests/support/fakedocument.h"

#include <utility>

namespace zelmora::Test {

FakeDocument::FakeDocument(int pageCount, PageMaker makePage)
    : m_pageCount(pageCount)
    , m_makePage(std::move(makePage))
{ }

Model::Page* FakeDocument::page(int index) const
{
    return index >= 0 && index < m_pageCount ? m_makePage(index) : nullptr;
}

} // namespace zelmora::Test
