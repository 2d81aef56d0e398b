#pragma once

#include "viewer/model/document.h"
#include "viewer/model/pdf/pdfinstancepool.h"

#include <memory>
#include <optional>

namespace Poppler {
class Document;
}

namespace zelmora::Model {

class FormCheck;

// A document over a pool of Poppler documents of one file, which it owns.
//
// Poppler is not thread-safe within one document, so every call into it is made under the lock
// of one instance of the pool: reading work may run on several instances at once, while edits,
// unlocking and saving happen on the primary one (see PdfInstancePool). No operation leases a
// second instance while holding one. Made by the PDF document factory or the PDF plug-in.
//
// A document of a file with a form is checked on a thread of its own (FormCheck) as soon as it is
// open (unlocked); until the check answers, its pages wait to be drawn, read or edited, and where
// the check repaired the form, the pool serves the repaired copy. What the file says of itself
// (its properties) is read from the file.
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

    void cancelPendingWork() override;

private:
    // What a repaired copy says otherwise: qpdf does not keep a file linearized.
    struct FileFacts
    {
        int majorVersion = 0;
        int minorVersion = 0;
        bool linearized = false;
    };

    int pageLayout() const;
    // The bytes that unlocked the primary instance; none while it stays locked.
    std::optional<QByteArray> unlockPrimary(const QString& password);
    // Reads the facts of the file, not locked, and checks its form, if it has one.
    void startFormCheck(const QByteArray& password);

    std::unique_ptr<PdfInstancePool> m_pool;
    mutable QMutex m_fileFactsMutex;
    std::optional<FileFacts> m_fileFacts;
    // Ends before the pool, which its answer goes to.
    std::unique_ptr<FormCheck> m_formCheck;
};

} // namespace zelmora::Model
