#pragma once

#include "viewer/model/outlineentry.h"

#include <QColor>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QAbstractItemModel;

namespace zelmora::Model {

class Page;

// (name, value) pairs in the order in which they are shown.
using Properties = QList<QPair<QString, QString>>;

// A whole document as the viewer core sees it.
//
// Every operation may be called from any thread, concurrently with any other operation of the
// document and of its pages. Pages, annotations, form fields and editing widgets obtained from
// a document must be destroyed before it. Objects handed out are new and owned by the caller.
class Document
{
public:
    virtual ~Document() = default;

    virtual int numberOfPages() const = 0;

    // A new page for the 0-based index, or null when there is no such page.
    virtual Page* page(int index) const = 0;

    virtual bool isLocked() const = 0;

    // Returns true when the document is still locked afterwards, false when it is now open.
    virtual bool unlock(const QString& password) = 0;

    virtual QStringList saveFileFilter() const = 0;
    virtual bool supportsSaving() const = 0;

    // Writes the document to the path, with the changes made to form fields and annotations
    // when `withChanges` is true.
    virtual bool save(const QString& filePath, bool withChanges) const = 0;

    virtual bool reservedQuery() const = 0;

    // The colour on which later renderings of all pages are drawn.
    virtual void setPaperColor(const QColor& paperColor) = 0;

    virtual Outline outline() const = 0;
    virtual Properties properties() const = 0;

    // A new model of the document's fonts that the caller owns.
    virtual QAbstractItemModel* fonts() const = 0;

    virtual bool prefersContinuousMode() const = 0;
    virtual bool prefersSinglePageLayout() const = 0;
    virtual bool prefersTwoPagesLayout() const = 0;
    virtual bool prefersTwoPagesWithCoverPageLayout() const = 0;
    virtual bool prefersRightToLeftMode() const = 0;

    // The document is about to be given up: work it still does in the background stops, and its
    // pages answer at once from now on, empty where they would have waited for that work.
    virtual void cancelPendingWork() { }

protected:
    Document() = default;

private:
    Q_DISABLE_COPY_MOVE(Document)
};

} // namespace zelmora::Model
