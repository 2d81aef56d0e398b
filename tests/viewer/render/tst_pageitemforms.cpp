/*
 * Builds twelve PDF files, each with one text field named "notes" that asks for an absurd font
 * size on the widget, on a parent field or in the form's default appearance, with and without
 * NeedAppearances, single- or multi-line, and runs each through a page item in a live scene. A
 * watcher thread checks resident memory from initTestCase until cleanupTestCase, which then checks
 * the process's peak. Each row loads the document, paints, waits for elements and text, hovers,
 * clicks, types and paints again. It then destroys the scene, page and document in that order,
 * after which the work pool must drain.
 */
#include "common/workpool.h"
#include "tests/support/pdfbuilder.h"
#include "tests/support/testenvironment.h"
#include "tests/support/trytimeout.h"
#include "tests/viewer/render/focusededitor.h"
#include "tests/viewer/render/interactionscene.h"
#include "tests/viewer/render/itempainting.h"
#include "viewer/model/document.h"
#include "viewer/model/page.h"
#include "viewer/model/pdf/pdfdocumentfactory.h"
#include "viewer/render/pageitem.h"

#include <atomic>
#include <memory>
#include <thread>

#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QThreadPool>

using namespace zelmora;
using Test::PdfBuilder;

namespace {

const QRectF notesArea(72.0, 100.0, 300.0, 120.0);
const QString words = QStringLiteral("Some words on many lines ").repeated(20);
constexpr qint64 memoryLimitKiB = qint64(1) << 20;

// Returns the first number after the line that starts with name, in kB, so "VmRSS:   123456 kB"
// gives 123456. It returns 0 when the file cannot be opened or no line matches, in which case the
// guard never fires and the final peak check passes.
qint64 statusKiB(const char* name)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(name)) {
            return line.mid(qstrlen(name)).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return 0;
}

// Ends the process with a message as soon as it holds more than 1 GB: a layout that runs away
// would otherwise take minutes, and then the machine's memory, before any watchdog fired.
class MemoryGuard
{
public:
    // The watcher starts at construction and polls every 20 ms, so only work done while a guard
    // exists is watched.
    MemoryGuard()
        : m_thread([this]() {
            while (!m_stop.load()) {
                if (statusKiB("VmRSS:") > memoryLimitKiB) {
                    qFatal("The process holds more than 1 GB");
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        })
    { }

    // Without the stop flag the join would wait forever; it can take up to one 20 ms sleep to
    // return.
    ~MemoryGuard()
    {
        m_stop.store(true);
        m_thread.join();
    }

private:
    // This is atomic because the watcher thread reads it while the test thread writes it. It is
    // declared before m_thread because members start in declaration order and the thread reads the
    // flag at once.
    std::atomic_bool m_stop {false};
    std::thread m_thread;
};

} // namespace

// Forms whose text field asks for an absurd font size, on its widget, on a parent field or on the
// form, with and without appearances to be made, single- and multi-line, as a person meets them on
// a page: drawn, hovered (which reads its text), clicked and typed into, closed. The size never
// reaches Poppler, so the process stays under 1 GB, the field takes what is typed, and nothing
// keeps running afterwards.
class TestPageItemForms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void absurdSizeIsDrawnTypedAndClosed_data();
    void absurdSizeIsDrawnTypedAndClosed();
    void cleanupTestCase();

private:
    // Holds the built PDFs for the whole run, so the paths stored in the data rows stay valid
    // until the test object goes.
    QTemporaryDir m_directory;
    // Held by pointer so the watcher starts in initTestCase and stops before the peak is read.
    std::unique_ptr<MemoryGuard> m_guard;
};

void TestPageItemForms::initTestCase()
{
    QVERIFY(m_directory.isValid());
    m_guard = std::make_unique<MemoryGuard>();
}

void TestPageItemForms::cleanupTestCase()
{
    m_guard.reset();
    // VmHWM is the peak resident size over the process's life, so this catches a spike that fell
    // between two 20 ms polls.
    QVERIFY(statusKiB("VmHWM:") < memoryLimitKiB);
}

void TestPageItemForms::absurdSizeIsDrawnTypedAndClosed_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("multiline");

    using At = PdfBuilder::AppearanceAt;
    const struct
    {
        const char* name;
        At at;
    } places[] = {{"widget", At::Field}, {"parent", At::Parent}, {"form", At::Form}};
    // Gives each of the 3 × 2 × 2 = 12 files its own name, absurd-0.pdf to absurd-11.pdf.
    int index = 0;
    for (const auto& place : places) {
        for (const bool needAppearances : {false, true}) {
            for (const bool multiline : {false, true}) {
                PdfBuilder builder;
                builder.addPage();
                PdfBuilder::FormField notes;
                notes.kind = multiline ? PdfBuilder::FieldKind::MultilineText
                                       : PdfBuilder::FieldKind::Text;
                notes.name = QStringLiteral("notes");
                notes.area = notesArea;
                notes.text = words;
                notes.font = "/Nofont";
                notes.fontSize = "-1e27";
                notes.appearanceAt = place.at;
                // A parent field exists only when the size sits on the parent.
                if (place.at == At::Parent) {
                    notes.parentName = QStringLiteral("person");
                }
                builder.addFormField(0, notes);
                builder.setFormResources({});
                if (place.at == At::Form) {
                    // For the form case the absurd size sits in the form's default appearance
                    // instead of on the field.
                    builder.setFormAppearance("(/Nofont -1e27 Tf 1 2 3 rg)");
                }
                if (needAppearances) {
                    builder.addFormEntries("/NeedAppearances true");
                }
                const QString path = builder.saveIn(m_directory.path(),
                                                    QStringLiteral("absurd-%1.pdf").arg(index++));
                QTest::addRow("on the %s, %s, %s", place.name,
                              needAppearances ? "appearances to be made" : "appearances kept",
                              multiline ? "multi-line" : "single line")
                    << path << multiline;
            }
        }
    }
}

void TestPageItemForms::absurdSizeIsDrawnTypedAndClosed()
{
    QFETCH(QString, path);
    QFETCH(bool, multiline);

    std::unique_ptr<Model::Document> document(PdfDocumentFactory::instance()->loadDocument(path));
    QVERIFY(document);
    std::unique_ptr<Model::Page> page(document->page(0));
    QVERIFY(page);
    {
        Test::InteractionScene scene;
        auto* item = new PageItem(page.get(), 0);
        QVERIFY(scene.add(item));
        scene.view()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(scene.view()));

        QVERIFY(!Test::paintRendered(item).isNull());
        QVERIFY(Test::waitForElements(item, Test::tryTimeoutMs));
        scene.hover(notesArea.center());
        QVERIFY(Test::waitForTextOrder(item));

        scene.click(notesArea.center());
        QWidget* editor = Test::focusedEditor(*scene.scene());
        QVERIFY(editor);
        QCOMPARE(qobject_cast<QPlainTextEdit*>(editor) != nullptr, multiline);
        // End reaches the end of the line only, so the multi-line editor needs Ctrl+End to reach
        // the end of all the text; otherwise "Typed" would not be at the end.
        QTest::keyClick(editor, Qt::Key_End, multiline ? Qt::ControlModifier : Qt::NoModifier);
        QTest::keyClicks(editor, QStringLiteral("Typed"));
        QVERIFY(Test::editorText(editor).endsWith(QStringLiteral("Typed")));
        // Paints again with the typed text, so the field is drawn after its contents changed.
        QVERIFY(!Test::paintRendered(item).isNull());
    }
    page.reset();
    document.reset();
    // With everything destroyed, whatever is still queued or running must finish within the
    // timeout and leave no active thread.
    QVERIFY(workPool()->waitForDone(Test::tryTimeoutMs));
    QCOMPARE(workPool()->activeThreadCount(), 0);
}

ZELMORA_TEST_MAIN(TestPageItemForms)
#include "tst_pageitemforms.moc"
