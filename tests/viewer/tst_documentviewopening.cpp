/*
 * Runs Qt Test cases against DocumentView. Each case builds a PDF with PdfBuilder in a temporary
 * folder or copies a locked fixture there, opens it in a view, and checks the view's pages,
 * thumbnails, models and the signals that SignalLog recorded. A successful open is compared with
 * the fixed sequence from openedLog. A failed open must emit nothing and leave the earlier
 * document in place. PasswordAnswer answers from a timer, because open raises its modal prompt
 * inside its own call.
 */
#include "tests/support/fakepage.h"
#include "tests/support/pdfbuilder.h"
#include "tests/support/testenvironment.h"
#include "tests/support/trytimeout.h"
#include "tests/viewer/pageitems.h"
#include "tests/viewer/render/itempainting.h"
#include "tests/viewer/signallog.h"
#include "viewer/documentview.h"
#include "viewer/render/pageitem.h"
#include "viewer/render/settings.h"
#include "viewer/render/thumbnailitem.h"
#include "viewer/searchmodel.h"

#include <memory>

#include <QAbstractItemModelTester>
#include <QFile>
#include <QInputDialog>
#include <QPointer>
#include <QTimer>

using namespace zelmora;
using namespace zelmora::Test;

namespace {

// A password-protected fixture. Tests copy it into the temporary folder and open the copy.
const QString lockedFixture = QStringLiteral(ZELMORA_TEST_DATA_DIR "/locked-aes128-ascii.pdf");

// Builds the exact ordered signal sequence a successful open emits. pages is the new page count;
// continuous and layout are the modes the view settles on. For example, openedLog(4, true, 1) ends
// with continuousModeChanged(true), layoutModeChanged(1). Tests compare it with SignalLog entries,
// so an added, dropped or reordered signal fails them.
QStringList openedLog(int pages, bool continuous = false, int layout = 0)
{
    const QString flag = continuous ? QStringLiteral("true") : QStringLiteral("false");
    return {QStringLiteral("documentChanged()"),
            QStringLiteral("numberOfPagesChanged(%1)").arg(pages),
            QStringLiteral("currentPageChanged(1,false)"),
            QStringLiteral("canJumpChanged(false,false)"),
            QStringLiteral("continuousModeChanged(%1)").arg(flag),
            QStringLiteral("layoutModeChanged(%1)").arg(layout),
            QStringLiteral("rightToLeftModeChanged(false)")};
}

// Puts a QAbstractItemModelTester on the outline and properties models, parented to its model so
// it is deleted with it. Any inconsistency the model reports afterwards fails the running test.
void attachTesters(DocumentView& view)
{
    for (QAbstractItemModel* model : {view.outlineModel(), view.propertiesModel()}) {
        new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     model);
    }
}

// Answers the password prompt whenever one is shown: with the password, or cancels it when the
// password is null. Records what each prompt showed.
class PasswordAnswer
{
public:
    explicit PasswordAnswer(const QString& password)
        : m_password(password)
    {
        // Uses a repeating timer, not a single shot. open shows the dialog modally inside its own
        // call, so the answer has to come from the dialog's event loop, whenever the dialog
        // appears.
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this]() { answer(); });
        m_timer.start(10);
    }

    // Prompts answered so far. Rows that expect no prompt check that it stays 0.
    int prompts = 0;
    QString title;
    QString label;
    QString initialText;
    QLineEdit::EchoMode echoMode = QLineEdit::Normal;
    QWidget* parent = nullptr;

private:
    void answer()
    {
        // Only a visible QInputDialog that is the active modal widget counts. Every other tick
        // returns without recording anything.
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) {
            return;
        }
        ++prompts;
        title = dialog->windowTitle();
        label = dialog->labelText();
        initialText = dialog->textValue();
        echoMode = dialog->textEchoMode();
        parent = dialog->parentWidget();
        // A null password cancels the prompt. An empty but non-null one would be typed in and
        // accepted.
        if (m_password.isNull()) {
            dialog->reject();
        } else {
            dialog->setTextValue(m_password);
            dialog->accept();
        }
    }

    QString m_password;
    QTimer m_timer;
};

} // namespace

// Opening documents in the view: the state and the signals after a successful open, what a
// failed open leaves, the password prompt, the document's display preferences, thumbnails, and
// destroying a view while its search runs. Every view here starts from the stored default modes.
class TestDocumentViewOpening : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs after every test function and after each of its data rows.
    void cleanup();

    void openInstallsDocument();
    void reopenClearsHistory();
    void failedOpenKeepsDocument_data();
    void failedOpenKeepsDocument();
    void unlockWithPassword();
    void documentPreferences_data();
    void documentPreferences();
    void thumbnailLabels();
    void destroyWhileSearching();

private:
    QString pagesPdf(int pages, const QString& name);

    // Holds every generated file and is removed together with the test object.
    QTemporaryDir m_directory;
};

void TestDocumentViewOpening::initTestCase()
{
    // Every test writes into this folder, so an invalid one stops the whole test case here.
    QVERIFY(m_directory.isValid());
}

void TestDocumentViewOpening::cleanup()
{
    Settings::DocumentViewSection& settings = Settings::instance()->documentView();
    // Restores the modes that documentPreferences stores, so the next test's views do not inherit
    // them.
    settings.setContinuousMode(false);
    settings.setLayoutMode(SinglePageMode);
}

// Writes a PDF with the given number of pages, each page showing its one-based number as text
// ("Page 1" on index 0), and returns the saved path.
QString TestDocumentViewOpening::pagesPdf(int pages, const QString& name)
{
    PdfBuilder builder;
    for (int page = 0; page < pages; ++page) {
        builder.addPage();
        builder.addText(page, QPointF(72, 72), 12, QStringLiteral("Page %1").arg(page + 1));
    }
    return builder.saveIn(m_directory.path(), name);
}

void TestDocumentViewOpening::openInstallsDocument()
{
    const QString path = pagesPdf(3, QStringLiteral("three.pdf"));
    DocumentView view;
    view.resize(800, 600);
    view.show();
    // Before any open there is no current page, which is reported as -1.
    QCOMPARE(view.currentPage(), -1);
    // Logging starts after show and resize, so only signals caused by open are compared.
    SignalLog log(&view, DocumentView::staticMetaObject);

    QVERIFY(view.open(path));

    QCOMPARE(log.entries(), openedLog(3));
    QCOMPARE(view.numberOfPages(), 3);
    QCOMPARE(view.currentPage(), 1);
    QVERIFY(!view.canJumpBackward());
    QVERIFY(!view.canJumpForward());

    // Page items and thumbnails must come in page order, index 0 first, and each thumbnail must
    // live in the thumbnails scene.
    const QList<PageItem*> items = pageItems(view);
    QCOMPARE(items.size(), 3);
    for (int index = 0; index < 3; ++index) {
        QCOMPARE(items.at(index)->index(), index);
    }
    QCOMPARE(view.thumbnailItems().size(), 3);
    for (int index = 0; index < 3; ++index) {
        ThumbnailItem* thumbnail = view.thumbnailItems().at(index);
        QCOMPARE(thumbnail->index(), index);
        QCOMPARE(thumbnail->scene(), view.thumbnailsScene());
    }
    QVERIFY(view.outlineModel() != nullptr);
    QVERIFY(view.propertiesModel() != nullptr);
    attachTesters(view);
}

void TestDocumentViewOpening::reopenClearsHistory()
{
    DocumentView view;
    view.resize(800, 600);
    view.show();
    QVERIFY(view.open(pagesPdf(5, QStringLiteral("five.pdf"))));
    // Jumping to 2, then 4, then back leaves history on both sides with page 2 current, so the
    // reopen has history to clear.
    view.jumpToPage(2);
    view.jumpToPage(4);
    view.jumpBackward();
    QVERIFY(view.canJumpBackward());
    QVERIFY(view.canJumpForward());
    QCOMPARE(view.currentPage(), 2);
    // A QPointer goes null when its model is deleted, which shows the reopen replaced the old
    // models instead of reusing them.
    const QPointer<QAbstractItemModel> oldOutline = view.outlineModel();
    const QPointer<QAbstractItemModel> oldProperties = view.propertiesModel();
    SignalLog log(&view, DocumentView::staticMetaObject);

    QVERIFY(view.open(pagesPdf(2, QStringLiteral("two.pdf"))));

    // A second open emits the same sequence as a first one, here with 2 pages.
    QCOMPARE(log.entries(), openedLog(2));
    QCOMPARE(view.currentPage(), 1);
    QVERIFY(!view.canJumpBackward());
    QVERIFY(!view.canJumpForward());
    QCOMPARE(pageItems(view).size(), 2);
    QCOMPARE(view.thumbnailItems().size(), 2);
    // Counting scene items as well shows the five old thumbnails left the scene, not only the
    // list.
    QCOMPARE(view.thumbnailsScene()->items().size(), 2);
    QVERIFY(oldOutline.isNull());
    QVERIFY(oldProperties.isNull());
    attachTesters(view);
}

void TestDocumentViewOpening::failedOpenKeepsDocument_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("prompts");
    QTest::addColumn<QString>("warning");

    const QString folder = m_directory.path();
    const QString locked = folder + QStringLiteral("/locked.pdf");
    // Removing the file first lets QFile::copy succeed if the data function runs again, because
    // copy does not overwrite an existing file.
    QFile::remove(locked);
    QVERIFY(QFile::copy(lockedFixture, locked));

    QFile text(folder + QStringLiteral("/notes.pdf"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("These are plain notes, not a PDF.\n");
    text.close();
    QFile empty(folder + QStringLiteral("/empty.pdf"));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    // A builder with no pages added saves a file with no pages. The view logs the warning given in
    // that row.
    const QString noPages = PdfBuilder().saveIn(folder, QStringLiteral("nopages.pdf"));

    // Columns are: the file to open, the password to give (null cancels), the prompts expected,
    // and the warning the open must log (empty for none).
    QTest::newRow("not a PDF") << text.fileName() << QString() << 0 << QString();
    QTest::newRow("empty file") << empty.fileName() << QString() << 0 << QString();
    QTest::newRow("missing file") << folder + QStringLiteral("/missing.pdf") << QString() << 0
                                  << QString();
    QTest::newRow("no pages")
        << noPages << QString() << 0
        << QStringLiteral("No pages were found in document at \"%1\"").arg(noPages);
    // A wrong password fails the open after exactly one prompt.
    QTest::newRow("wrong password") << locked << QStringLiteral("guess") << 1 << QString();
    QTest::newRow("prompt cancelled") << locked << QString() << 1 << QString();
}

void TestDocumentViewOpening::failedOpenKeepsDocument()
{
    QFETCH(QString, path);
    QFETCH(QString, password);
    QFETCH(int, prompts);
    QFETCH(QString, warning);

    DocumentView view;
    view.resize(800, 600);
    view.show();
    // A five-page document, moved to page 3 so it has history, is captured below. Every failed
    // open must leave it exactly as it was.
    QVERIFY(view.open(pagesPdf(5, QStringLiteral("kept.pdf"))));
    view.jumpToPage(3);
    const QList<PageItem*> keptItems = pageItems(view);
    const QList<ThumbnailItem*> thumbnails = view.thumbnailItems();
    QAbstractItemModel* const outline = view.outlineModel();
    QAbstractItemModel* const properties = view.propertiesModel();
    const QString title = view.title();
    SignalLog log(&view, DocumentView::staticMetaObject);

    // Created before open so its timer runs while open shows a prompt. In rows without a prompt it
    // only ticks idly.
    PasswordAnswer answer(password);
    if (!warning.isEmpty()) {
        // The expected warning is swallowed, and the test fails if it is never logged.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    }
    QVERIFY(!view.open(path));

    QCOMPARE(answer.prompts, prompts);
    // A failed open must not emit anything, not even a partial change.
    QVERIFY(log.entries().isEmpty());
    QCOMPARE(view.numberOfPages(), 5);
    QCOMPARE(view.currentPage(), 3);
    QVERIFY(view.canJumpBackward());
    // These are pointer comparisons: the very same items and models, not equal copies.
    QCOMPARE(pageItems(view), keptItems);
    QCOMPARE(view.thumbnailItems(), thumbnails);
    QCOMPARE(view.outlineModel(), outline);
    QCOMPARE(view.propertiesModel(), properties);
    QCOMPARE(view.title(), title);
}

void TestDocumentViewOpening::unlockWithPassword()
{
    // The double suffix shows that the prompt title drops only the last extension: secret.file.pdf
    // gives "Unlock secret.file".
    const QString path = m_directory.filePath(QStringLiteral("secret.file.pdf"));
    QVERIFY(QFile::copy(lockedFixture, path));
    // The view is never shown, yet the prompt still appears parented to it, as checked below.
    DocumentView view;
    SignalLog log(&view, DocumentView::staticMetaObject);

    PasswordAnswer answer(QStringLiteral("secret"));
    QVERIFY(view.open(path));

    QCOMPARE(answer.prompts, 1);
    QCOMPARE(answer.title, QStringLiteral("Unlock secret.file"));
    QCOMPARE(answer.label, QStringLiteral("Password:"));
    QCOMPARE(answer.echoMode, QLineEdit::Password);
    QCOMPARE(answer.initialText, QString());
    QCOMPARE(answer.parent, &view);
    QCOMPARE(log.entries(), openedLog(1));
    QCOMPARE(view.numberOfPages(), 1);
    QCOMPARE(view.thumbnailItems().size(), 1);
    attachTesters(view);
}

void TestDocumentViewOpening::documentPreferences_data()
{
    // pageLayout is the document's PageLayout value, empty when the document has none. The stored
    // columns hold the settings before opening; continuous and layout are the modes the view must
    // end up with.
    QTest::addColumn<QByteArray>("pageLayout");
    QTest::addColumn<bool>("storedContinuous");
    QTest::addColumn<int>("storedLayout");
    QTest::addColumn<bool>("continuous");
    QTest::addColumn<int>("layout");

    QTest::newRow("none") << QByteArray() << false << 0 << false << 0;
    // With no document preference, the stored modes (continuous on, layout 3) pass through
    // unchanged.
    QTest::newRow("none keeps stored modes") << QByteArray() << true << 3 << true << 3;
    // SinglePage forces layout 0 over stored 1 and keeps continuous off.
    QTest::newRow("single page replaces layout")
        << QByteArray("SinglePage") << false << 1 << false << 0;
    // Column layouts switch continuous on. TwoColumnLeft and TwoColumnRight also select layouts 1
    // and 2.
    QTest::newRow("one column") << QByteArray("OneColumn") << false << 0 << true << 0;
    QTest::newRow("two columns left") << QByteArray("TwoColumnLeft") << false << 0 << true << 1;
    QTest::newRow("two columns right") << QByteArray("TwoColumnRight") << false << 0 << true << 2;
    // Two-page layouts set the layout without turning continuous on.
    QTest::newRow("two pages right") << QByteArray("TwoPageRight") << false << 0 << false << 2;
    // With continuous stored on, TwoPageLeft sets layout 1 and leaves continuous on.
    QTest::newRow("continuous never switched off")
        << QByteArray("TwoPageLeft") << true << 0 << true << 1;
}

void TestDocumentViewOpening::documentPreferences()
{
    QFETCH(QByteArray, pageLayout);
    QFETCH(bool, storedContinuous);
    QFETCH(int, storedLayout);
    QFETCH(bool, continuous);
    QFETCH(int, layout);

    PdfBuilder builder;
    for (int page = 0; page < 4; ++page) {
        builder.addPage();
    }
    builder.setPageLayout(pageLayout);
    const QString path = builder.saveIn(m_directory.path(), QStringLiteral("layout.pdf"));

    Settings::DocumentViewSection& settings = Settings::instance()->documentView();
    // Stored before the view is built, because a new view takes its initial modes from settings.
    settings.setContinuousMode(storedContinuous);
    settings.setLayoutMode(LayoutMode(storedLayout));

    DocumentView view;
    view.resize(800, 600);
    view.show();
    SignalLog log(&view, DocumentView::staticMetaObject);
    QVERIFY(view.open(path));

    QCOMPARE(view.continuousMode(), continuous);
    QCOMPARE(int(view.layoutMode()), layout);
    QVERIFY(!view.rightToLeftMode());
    // The mode signals already carry the final modes. So the document's preference is applied
    // before they are emitted, not as a second change.
    QCOMPARE(log.entries(), openedLog(4, continuous, layout));

    // The document's wishes hold for this document only.
    QCOMPARE(settings.continuousMode(), storedContinuous);
    QCOMPARE(int(settings.layoutMode()), storedLayout);
    const DocumentView next;
    QCOMPARE(next.continuousMode(), storedContinuous);
    QCOMPARE(int(next.layoutMode()), storedLayout);
}

// The thumbnail shows pageLabel, which drops a label that merely repeats the page number.
void TestDocumentViewOpening::thumbnailLabels()
{
    PdfBuilder builder;
    for (int page = 0; page < 4; ++page) {
        builder.addPage();
    }
    // Decimal labels start at page 0 and restart at 7 on page 2; lowercase roman starts at 4 on
    // page 3. The pages read 1, 2, 7 and iv.
    builder.addPageLabels(0, "D");
    builder.addPageLabels(2, "D", QString(), 7);
    builder.addPageLabels(3, "r", QString(), 4);
    DocumentView view;
    QVERIFY(view.open(builder.saveIn(m_directory.path(), QStringLiteral("labels.pdf"))));

    const QStringList labels {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("7"),
                              QStringLiteral("iv")};
    QCOMPARE(view.thumbnailItems().size(), 4);
    QCOMPARE(view.thumbnailsScene()->items().size(), 4);
    for (int page = 1; page <= 4; ++page) {
        QCOMPARE(view.pageLabel(page), labels.at(page - 1));
    }

    // The label strip of each thumbnail matches a thumbnail of the same size made with the
    // expected label, and differs from one made with the page's number where they differ.
    FakePage page;
    for (int index = 0; index < 4; ++index) {
        ThumbnailItem* thumbnail = view.thumbnailItems().at(index);
        QCOMPARE(thumbnail->index(), index);
        QCOMPARE(thumbnail->scene(), view.thumbnailsScene());
        thumbnail->setHighlighted(false);
        const QRectF bounds = thumbnail->boundingRect();
        // The qualified call gives the page area alone. The strip runs from its bottom to the full
        // item's bottom, which is where the label is drawn.
        const qreal pageBottom = thumbnail->PageItem::boundingRect().bottom();
        const QRectF strip(bounds.left(), pageBottom, bounds.width(), bounds.bottom() - pageBottom);

        ThumbnailItem expected(&page, labels.at(index), index);
        // Copying the render parameters makes the reference the same size, which the bounding-rect
        // comparison confirms.
        expected.setRenderParameters(thumbnail->renderParameters());
        QCOMPARE(expected.boundingRect(), bounds);
        const QImage shown = paintItem(thumbnail, strip);
        QCOMPARE(shown, paintItem(&expected, strip));

        ThumbnailItem number(&page, QString::number(index + 1), index);
        number.setRenderParameters(thumbnail->renderParameters());
        // Pages 1 and 2 have labels equal to their numbers, so the images must match. For 7 and iv
        // they must differ.
        QCOMPARE(shown == paintItem(&number, strip),
                 labels.at(index) == QString::number(index + 1));
    }
}

void TestDocumentViewOpening::destroyWhileSearching()
{
    PdfBuilder builder;
    QStringList lines;
    // 400 pages of 50 matching lines make the search long enough to still be running when the view
    // is destroyed. The progress assertion below checks this.
    for (int line = 0; line < 50; ++line) {
        lines.append(QStringLiteral("needle in a haystack of words, line %1").arg(line));
    }
    const int pages = 400;
    for (int page = 0; page < pages; ++page) {
        builder.addPage();
        builder.addLines(page, QPointF(36, 36), 10, lines);
    }
    auto view = std::make_unique<DocumentView>();
    QVERIFY(view->open(builder.saveIn(m_directory.path(), QStringLiteral("haystack.pdf"))));

    SearchModel* model = SearchModel::instance();
    // The search model is shared by all views, so it must start empty for the row checks to mean
    // anything.
    QCOMPARE(model->rowCount(), 0);
    view->startSearch(QStringLiteral("needle"), false, false);
    QTRY_VERIFY_WITH_TIMEOUT(view->hasSearchResults(), zelmora::Test::tryTimeoutMs);
    QVERIFY2(view->searchProgress() < 100, "the search ended before the view was destroyed");

    // Text jobs on the pool read the pages too.
    const QModelIndex viewRow = model->index(0, 0);
    for (int row = 0; row < qMin(20, model->rowCount(viewRow)); ++row) {
        model->index(row, 0, viewRow).data(SearchModel::SurroundingTextRole);
    }

    int pagesWhenRemoved = -1;
    DocumentView* const destroyed = view.get();
    // Records the page count when the view's top-level row is removed. Expecting 400 shows the row
    // goes while the view still holds its document.
    const QMetaObject::Connection removal = connect(
        model, &QAbstractItemModel::rowsAboutToBeRemoved, this, [&](const QModelIndex& parent) {
            if (!parent.isValid()) {
                pagesWhenRemoved = destroyed->numberOfPages();
            }
        });
    // Destroying the view removes its row from the search model during destruction.
    view.reset();
    disconnect(removal);

    QCOMPARE(pagesWhenRemoved, pages);
    QCOMPARE(model->rowCount(), 0);
    // Signals of the search, queued or still to come, go nowhere.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(model->rowCount(), 0);
}

ZELMORA_TEST_MAIN(TestDocumentViewOpening)

#include "tst_documentviewopening.moc"
