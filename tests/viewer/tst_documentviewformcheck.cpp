/*
 * Builds one three-page form file with a field named "name" on the first page, then opens it in a
 * shown view for each row that addClosingRows supplies, while HeldFormChecks holds the form check
 * back. Each row may start a search and may reload before the view is destroyed. The page count,
 * page items and properties are checked while the check is still held.
 */
#include "common/workpool.h"
#include "tests/support/pdfbuilder.h"
#include "tests/support/testenvironment.h"
#include "tests/support/trytimeout.h"
#include "tests/viewer/documentviewprobe.h"
#include "tests/viewer/model/pdf/heldformchecks.h"
#include "tests/viewer/pageitems.h"
#include "viewer/documentview.h"

#include <QTemporaryDir>
#include <QThreadPool>

using namespace zelmora;
using namespace zelmora::Test;

// A document view shows a form at once while the form's check still runs beside it, and can be
// reloaded, searched and closed before the check has answered: nothing the view stops waits for
// the check, and what the old document still had waiting ends.
class TestDocumentViewFormCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void showsAndClosesWhileChecking_data();
    void showsAndClosesWhileChecking();

private:
    QTemporaryDir m_directory;
    QString m_path;
};

void TestDocumentViewFormCheck::initTestCase()
{
    QVERIFY(m_directory.isValid());
    PdfBuilder builder;
    for (int page = 0; page < 3; ++page) {
        // addPage returns the new page's index, which addText writes onto, so each page carries
        // "needle" and its number for the search rows to find.
        builder.addText(builder.addPage(), QPointF(72.0, 72.0), 12.0,
                        QStringLiteral("needle %1").arg(page));
    }
    PdfBuilder::FormField name;
    name.name = QStringLiteral("name");
    name.area = QRectF(72.0, 200.0, 200.0, 24.0);
    name.text = QStringLiteral("Ada");
    name.appearanceAt = PdfBuilder::AppearanceAt::Form;
    builder.addFormField(0, name);
    builder.setFormAppearance("(/Helv -1e30 Tf 0 g)");
    // /NeedAppearances true is the PDF flag asking a reader to rebuild field appearances rather
    // than use stored ones.
    builder.addFormEntries("/NeedAppearances true");
    m_path = builder.saveIn(m_directory.path(), QStringLiteral("form.pdf"));
    QVERIFY(!m_path.isEmpty());
}

void TestDocumentViewFormCheck::showsAndClosesWhileChecking_data()
{
    addClosingRows();
}

void TestDocumentViewFormCheck::showsAndClosesWhileChecking()
{
    QFETCH(bool, reload);
    QFETCH(bool, search);

    HeldFormChecks held;
    std::unique_ptr<DocumentView> view = openShownView(m_path);
    QVERIFY(view != nullptr);
    // Waiting for the start makes every step below run while the check is under way, not before it
    // begins.
    QVERIFY(held.waitForStart());
    QCOMPARE(view->numberOfPages(), 3);
    QCOMPARE(pageItems(*view).size(), 3);
    QVERIFY(view->propertiesModel()->rowCount() > 0);
    if (search) {
        view->startSearch(QStringLiteral("needle"), false, false);
    }
    if (reload) {
        QVERIFY(view->refresh());
        QCOMPARE(pageItems(*view).size(), 3);
    }
    view.reset();
    QVERIFY(!held.letGone());
    // Every pool task must end within the timeout once the view is gone.
    QVERIFY(workPool()->waitForDone(tryTimeoutMs));
}

ZELMORA_TEST_MAIN(TestDocumentViewFormCheck)
#include "tst_documentviewformcheck.moc"
