/*
 * Builds a test PDF, opens a shown DocumentView on it, and reads the view's geometry and stored
 * modes. The modes come from the same user-scope settings store the viewer writes. Page geometry
 * comes from the page items found in the view's scene, mapped into scene coordinates, so positions
 * can be compared across layouts and zoom.
 */
#include "tests/viewer/documentviewprobe.h"

#include "tests/support/pdfbuilder.h"
#include "viewer/documentview.h"
#include "viewer/render/pageitem.h"

#include <QSettings>
#include <QTest>

namespace zelmora::Test {

namespace {

QSettings store()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("zelmora"),
                     QStringLiteral("zelmora"));
}

} // namespace

QString saveNavigationPdf(const QString& folder)
{
    PdfBuilder builder;
    for (int page = 0; page < 10; ++page) {
        builder.addPage();
        builder.addText(page, QPointF(72.0, 500.0), 12.0, QStringLiteral("Page %1").arg(page + 1));
    }
    // addText takes a 0-based page index, while pageRect and viewPosition take 1-based pages.
    builder.addText(7, QPointF(72.0, 20.0), 12.0, QStringLiteral("needle"));
    // The eleventh page is 842 by 595 points, wider than tall, so the layouts meet two page
    // shapes.
    builder.addPage(QSizeF(842.0, 595.0));
    return builder.saveIn(folder, QStringLiteral("navigation.pdf"));
}

QRectF pageRect(const DocumentView& view, int page)
{
    const PageItem* item = pageItems(view).at(page - 1);
    // The uncropped rectangle is used, so fractions are measured against the whole page.
    return item->mapRectToScene(item->uncroppedBoundingRect());
}

QPointF viewPosition(const DocumentView& view, int page)
{
    const QRectF rect = pageRect(view, page);
    const QPointF topLeft = view.mapToScene(view.viewport()->rect().topLeft());
    // A viewport corner 100 to the right of and 250 below the top-left of a page 600 wide and 800
    // high gives (0.1667, 0.3125); a corner outside the page gives values below 0 or above 1.
    return QPointF((topLeft.x() - rect.left()) / rect.width(),
                   (topLeft.y() - rect.top()) / rect.height());
}

QVariant storedViewSetting(const QString& key)
{
    return store().value(QStringLiteral("documentView/") + key);
}

void removeStoredModes()
{
    QSettings settings = store();
    // Keys sit under the documentView group, where storedViewSetting reads them.
    for (const char* key : {"continuousMode", "layoutMode", "scaleMode", "scaleFactor"}) {
        settings.remove(QStringLiteral("documentView/") + QLatin1String(key));
    }
    settings.sync();
}

void addClosingRows()
{
    QTest::addColumn<bool>("reload");
    QTest::addColumn<bool>("search");

    QTest::newRow("close") << false << false;
    QTest::newRow("reload") << true << false;
    QTest::newRow("close while a search waits") << false << true;
    QTest::newRow("reload while a search waits") << true << true;
}

void writeSettings(const QList<QPair<QString, QVariant>>& values)
{
    QSettings settings = store();
    for (const auto& [key, value] : values) {
        settings.setValue(key, value);
    }
    settings.sync();
}

std::unique_ptr<DocumentView> openShownView(const QString& path)
{
    removeStoredModes();
    auto view = std::make_unique<DocumentView>();
    view->resize(800, 600);
    view->show();
    // open runs only once the window is exposed; if either fails, null is returned and the view is
    // destroyed with its unique_ptr.
    if (!QTest::qWaitForWindowExposed(view.get()) || !view->open(path)) {
        return nullptr;
    }
    return view;
}

} // namespace zelmora::Test
