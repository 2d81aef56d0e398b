#pragma once

#include "document.h"

#include <memory>

#include <QMutex>

namespace Poppler {
class Document;
}

namespace zelmora::Model {

// A document over one Poppler document, which it owns.
//
// Poppler is not thread-safe, so every call into it is made under one mutex per document that
// its pages, annotations and form fields share. The mutex is not recursive: no operation calls
// another while holding it. Made by the PDF document factory or the PDF plug-in.
class PdfDocument : public Document
{
public:
    explicit PdfDocument(std::unique_ptr<Poppler::Document> document);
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

    mutable QMutex m_mutex;
    std::unique_ptr<Poppler::Document> m_document;
};

} // namespace zelmora::Model
