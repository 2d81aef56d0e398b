#pragma once

#include "viewer/model/document.h"

#include <functional>

namespace zelmora::Test {

// A model document double whose pages a test makes: page() hands out a new page from the test's
// maker for every valid index, as a real document does. It is never locked, saves nothing, and has
// no outline, properties, fonts or preferred modes. Any thread, as far as the maker allows.
class FakeDocument : public Model::Document
{
public:
    using PageMaker = std::function<Model::Page*(int index)>;

    FakeDocument(int pageCount, PageMaker makePage);

    int numberOfPages() const override { return m_pageCount; }
    Model::Page* page(int index) const override;
    bool isLocked() const override { return false; }
    bool unlock(const QString&) override { return false; }
    QStringList saveFileFilter() const override { return {}; }
    bool supportsSaving() const override { return false; }
    bool save(const QString&, bool) const override { return false; }
    bool reservedQuery() const override { return false; }
    void setPaperColor(const QColor&) override { }
    Model::Outline outline() const override { return {}; }
    Model::Properties properties() const override { return {}; }
    QAbstractItemModel* fonts() const override { return nullptr; }
    bool prefersContinuousMode() const override { return false; }
    bool prefersSinglePageLayout() const override { return false; }
    bool prefersTwoPagesLayout() const override { return false; }
    bool prefersTwoPagesWithCoverPageLayout() const override { return false; }
    bool prefersRightToLeftMode() const override { return false; }

private:
    const int m_pageCount;
    const PageMaker m_makePage;
};

} // namespace zelmora::Test
