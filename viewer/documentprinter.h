#pragma once

#include "viewer/printoptions.h"

#include <QList>
#include <QObject>

class QPainter;
class QPrinter;
class QWidget;

namespace zelmora {

namespace Model {
class Page;
}

// Prints pages of a document on a QPrinter, one sheet per page, unrotated and without the view's
// render flags, at the printer's physical resolution and, when that cannot be rendered, at a
// lower one; with a progress dialog that can cancel the job.
//
// Events are processed between pages, so that the dialog shows and reacts. They may destroy this
// object's parent, and this object with it, which means that the pages went too: printing then
// stops without touching them or this object again. The pages must otherwise stay alive until
// print returns; isPrinting tells whoever could delete them meanwhile to wait.
//
// The progress dialog is a child of the parent widget and lives for one print. Page numbers are
// 1-based, as the printer's range. GUI thread only; a page renders on it, serialised with the
// render tasks by the document's own lock.
class DocumentPrinter : public QObject
{
    Q_OBJECT

public:
    explicit DocumentPrinter(QWidget* parent);

    bool isPrinting() const { return m_printing; }

    // Prints the printer's page range of the pages, all of them when it names none, with the
    // progress label. False when the printer cannot start, a page cannot be rendered, the user
    // cancels, this object is destroyed meanwhile or a print is running already.
    bool print(QPrinter* printer, const QList<Model::Page*>& pages, const QString& progressLabel,
               const PrintOptions& printOptions = PrintOptions());

    // Draws one page on a painter that is active on the printer, placed by the options.
    static bool printPage(QPainter& painter, QPrinter* printer, const PrintOptions& printOptions,
                          const Model::Page& page);

signals:
    // True when a print starts, false when it ends, unless this object went with it.
    void printingChanged(bool printing);

private:
    Q_DISABLE_COPY_MOVE(DocumentPrinter)

    bool printRange(QPrinter* printer, const QList<Model::Page*>& pages,
                    const QString& progressLabel, const PrintOptions& printOptions, int fromPage,
                    int toPage);
    void setPrinting(bool printing);

    QWidget* const m_dialogParent;
    bool m_printing = false;
};

} // namespace zelmora
