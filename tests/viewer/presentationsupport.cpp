/*
 * Helpers for presentation tests: a set of fake pages that the test keeps alive, a lookup of the
 * presentation among top-level widgets, and a writer of simple PDFs with one line of text per
 * page.
 */
#include "tests/viewer/presentationsupport.h"

#include "tests/support/pdfbuilder.h"
#include "viewer/presentationview.h"

#include <QApplication>

namespace zelmora::Test {

PresentationPages::PresentationPages(int count, const QList<int>& wide)
{
    for (int number = 1; number <= count; ++number) {
        // The loop counts from 1 to match the 1-based numbers in `wide`, so wide = {2} makes only
        // the second page 700 × 350.
        const QSizeF size = wide.contains(number) ? QSizeF(700.0, 350.0) : PdfBuilder::letter;
        m_pages.push_back(std::make_unique<FakePage>(size));
        // m_modelPages holds raw pointers into m_pages, valid only while this object lives.
        m_modelPages.append(m_pages.back().get());
    }
}

PresentationView* findPresentation()
{
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget* widget : widgets) {
        // The first match in topLevelWidgets order is returned.
        if (auto* presentation = qobject_cast<PresentationView*>(widget)) {
            return presentation;
        }
    }
    return nullptr;
}

QString savePresentationPdf(const QString& folder, const QString& name, int pageCount)
{
    PdfBuilder builder;
    for (int page = 0; page < pageCount; ++page) {
        // Each page gets "Page N" at 72 points from its top-left corner at size 24, with N
        // counting from 1.
        builder.addText(builder.addPage(), QPointF(72.0, 72.0), 24.0,
                        QStringLiteral("Page %1").arg(page + 1));
    }
    return builder.saveIn(folder, name);
}

} // namespace zelmora::Test
