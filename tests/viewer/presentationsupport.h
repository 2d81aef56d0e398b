#pragma once

#include "tests/support/fakepage.h"
#include "tests/viewer/pageitems.h"

#include <memory>
#include <vector>

#include <QList>
#include <QString>

namespace zelmora {
class PresentationView;
} // namespace zelmora

namespace zelmora::Test {

// Model pages that outlive the presentations made over them.
class PresentationPages
{
public:
    // Letter pages, with wide pages (700 × 350 points) at the given 1-based page numbers.
    explicit PresentationPages(int count, const QList<int>& wide = {});

    FakePage& page(int number) { return *m_pages.at(std::size_t(number - 1)); }
    const QList<Model::Page*>& modelPages() const { return m_modelPages; }

private:
    std::vector<std::unique_ptr<FakePage>> m_pages;
    QList<Model::Page*> m_modelPages;
};

// The one top-level presentation view, null when there is none.
PresentationView* findPresentation();

// A PDF of Letter pages; returns its path, empty on failure.
QString savePresentationPdf(const QString& folder, const QString& name, int pageCount);

} // namespace zelmora::Test
