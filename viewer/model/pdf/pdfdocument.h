#pragma once

#include "viewer/model/document.h"
#include "viewer/model/pdf/pdfinstancepool.h"

#include <memory>

namespace Poppler {
class Document;
}

namespace zelmora::Model {

// A document over a pool of Poppler documents of one file, which it owns.
//
// Poppler is not thread-safe within one document, so every call into it is made under the lock
// of one instance of the pool: reading work may run on several instances at once, while edits,
// unlocking and saving happen on the primary one (see PdfInstancePool). No operation leases a
// second instance while holding one. Made by the PDF document factory or the PDF plug-in.
class PdfDocument : public Document
{
public:
    // Without a source file, every operation uses the one given document.
    explicit PdfDocument(std::unique_ptr<Poppler::Document> document, PdfSource source = {});
    ~PdfDocument() override;

    int numberOfPages() const override;
    Page* page(int index) const override;

    bool isLocked() const override;
    bool unlock(const QString& password) override;

    QStringList saveFileFilter() const override;
    bool supportsSaving() const override;
    bool save(const QString& filePath, bool withChanges) const override;

    bool reservedQuery() const override;

    void setPaperColor(const QColor& paperColor) override;

    Outline outline() const override;
    Properties properties() const override;

    QAbstractItemModel* fonts() const override;

    bool prefersContinuousMode() const override;
    bool prefersSinglePageLayout() const override;
    bool prefersTwoPagesLayout() const override;
    bool prefersTwoPagesWithCoverPageLayout() const override;
    bool prefersRightToLeftMode() const override;

private:
    int pageLayout() const;

    mutable PdfInstancePool m_pool;
};

} // namespace zelmora::Model
