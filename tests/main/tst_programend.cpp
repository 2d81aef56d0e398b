#include "main/browsertabwidget.h"
#include "main/customwindowframe.h"
#include "main/documentpluginmanager.h"
#include "main/documenttabwidget.h"
#include "main/mainwindow.h"
#include "main/programend.h"
#include "tests/main/documenttabsupport.h"
#include "tests/support/testenvironment.h"
#include "tests/viewer/pageitems.h"
#include "viewer/documentview.h"
#include "viewer/render/pageitem.h"

#include <functional>
#include <memory>

#include <QDesktopServices>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

using namespace zelmora::Test;

// How the program ends with documents that have unsaved changes, in the ways a user or the system
// asks for it: the frame's close button, the window system closing the frame, the application
// told to quit, and the main window closed on its own. Questions are answered from a timer.
namespace {

constexpr int timeoutMs = zelmora::Test::tryTimeoutMs;
// What the event loop returns when the action left the program running.
constexpr int stillRunning = 7;

// Runs the event loop as main does, runs the action in it, and ends the loop with stillRunning
// two turns later, after the quit that the action asked for, if any, has ended it (a quit is
// sent at once or posted during the action's turn); a watchdog ends it with 1 against a hang.
int runWith(const std::function<void()>& action)
{
    QObject guard;
    QTimer::singleShot(0, &guard, [&guard, action] {
        action();
        QTimer::singleShot(0, &guard, [&guard] {
            QTimer::singleShot(0, &guard, [] { QCoreApplication::exit(stillRunning); });
        });
    });
    QTimer::singleShot(120000, &guard, [] { QCoreApplication::exit(1); });
    return QApplication::exec();
}

// The document a question names.
QString namedDocument(const QMessageBox& box)
{
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("\"([^\"]+)\"")).match(box.text());
    return match.hasMatch() ? match.captured(1) : box.text();
}

} // namespace

class TestProgramEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void endingAsksAboutEachEditedDocumentOnce_data();
    void endingAsksAboutEachEditedDocumentOnce();
    void aQuitWhileAskingIsRefused_data();
    void aQuitWhileAskingIsRefused();

public slots:
    void openUrl(const QUrl&) { }

private:
    // A main window over the two documents, the second one current; in a frame when asked.
    void openWindow(bool inFrame);

    QTemporaryDir m_folder;
    QStringList m_documents;
    std::unique_ptr<CustomWindowFrame> m_frame;
    std::unique_ptr<MainWindow> m_ownWindow;
    MainWindow* m_window = nullptr;
    BrowserTabWidget* m_tabs = nullptr;
};

void TestProgramEnd::initTestCase()
{
    Q_INIT_RESOURCE(shell);
    QVERIFY(m_folder.isValid());
    for (const QString& name : {QStringLiteral("first.pdf"), QStringLiteral("second.pdf")}) {
        m_documents.append(needlesDocument(2).saveIn(m_folder.path(), name));
        QVERIFY(!m_documents.last().isEmpty());
    }
    // An export opens its folder in the file browser; here, nowhere.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openUrl");
}

void TestProgramEnd::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void TestProgramEnd::init()
{
    m_frame.reset();
    m_ownWindow.reset();
    m_window = nullptr;
}

void TestProgramEnd::openWindow(bool inFrame)
{
    auto window = std::make_unique<MainWindow>();
    window->pluginManager()->loadPluginsFrom({QStringLiteral(BRISQUEL_PLUGIN_DIR)});
    m_window = window.get();
    m_tabs = m_window->findChild<BrowserTabWidget*>(QStringLiteral("tabWidget"));
    QWidget* shown = m_window;
    if (inFrame) {
        m_frame = std::make_unique<CustomWindowFrame>(window.release());
        shown = m_frame.get();
    } else {
        m_ownWindow = std::move(window);
    }
    shown->resize(1100, 820);
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    for (const QString& document : m_documents) {
        m_window->openDocument(document);
        QTRY_VERIFY_WITH_TIMEOUT(m_tabs->openFiles().contains(document), timeoutMs);
    }
    QCOMPARE(m_tabs->currentIndex(), 1);
}

void TestProgramEnd::endingAsksAboutEachEditedDocumentOnce_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("edited");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<bool>("ends");

    const QString discard = QStringLiteral("discard");
    const QString cancel = QStringLiteral("cancel");
    for (const char* way : {"close button", "window system", "quit", "main window alone"}) {
        QTest::addRow("%s: one edited, discarded", way)
            << QString::fromLatin1(way) << 1 << QStringList {discard} << true;
        QTest::addRow("%s: one edited, cancelled", way)
            << QString::fromLatin1(way) << 1 << QStringList {cancel} << false;
        QTest::addRow("%s: two edited, the second cancelled", way)
            << QString::fromLatin1(way) << 2 << QStringList {discard, cancel} << false;
        QTest::addRow("%s: two edited, both discarded", way)
            << QString::fromLatin1(way) << 2 << QStringList {discard, discard} << true;
    }
    QTest::newRow("close button: one edited, exported")
        << QStringLiteral("close button") << 1 << QStringList {QStringLiteral("export")} << true;
    QTest::newRow("close button: one edited, export cancelled")
        << QStringLiteral("close button") << 1 << QStringList {QStringLiteral("no export")}
        << false;
}

// Each edited document is asked about once; an export or a discard of them all ends the
// program, a cancel anywhere leaves the window as it was, its tabs, edits and focus included.
void TestProgramEnd::endingAsksAboutEachEditedDocumentOnce()
{
    QFETCH(QString, way);
    QFETCH(int, edited);
    QFETCH(QStringList, answers);
    QFETCH(bool, ends);

    openWindow(way != QStringLiteral("main window alone"));
    for (int index = 0; index < edited; ++index) {
        const QList<zelmora::PageItem*> items
            = pageItems(*qobject_cast<DocumentTabWidget*>(m_tabs->widget(index))->documentView());
        QVERIFY(!items.isEmpty());
        // As a form field typed into reports it.
        emit items.first()->wasModified();
    }
    QWidget* const focus = m_window->focusWidget();
    QVERIFY(focus != nullptr);

    QStringList asked;
    const QString exported = m_folder.filePath(QStringLiteral("exported.pdf"));
    const ModalAnswerer answerer([&](QWidget* modal) {
        if (auto* const box = qobject_cast<QMessageBox*>(modal)) {
            const QString answer = answers.value(int(asked.size()), QStringLiteral("cancel"));
            asked.append(namedDocument(*box));
            const QMessageBox::StandardButton button = answer == QStringLiteral("discard")
                ? QMessageBox::Discard
                : answer.endsWith(QStringLiteral("export")) ? QMessageBox::Save
                                                            : QMessageBox::Cancel;
            box->button(button)->click();
            return true;
        }
        auto* const dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog == nullptr)
            return false;
        if (answers.contains(QStringLiteral("export"))) {
            dialog->setDirectory(m_folder.path());
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                ->setText(QFileInfo(exported).fileName());
            static_cast<QDialog*>(dialog)->accept();
        } else {
            dialog->reject();
        }
        return true;
    });

    const int result = runWith([this, way] {
        if (way == QStringLiteral("close button"))
            m_frame->findChild<QPushButton*>(QStringLiteral("btn_close"))->click();
        else if (way == QStringLiteral("window system"))
            m_frame->close();
        else if (way == QStringLiteral("quit"))
            QCoreApplication::quit();
        else
            m_window->close();
    });

    QStringList named;
    for (int index = 0; index < edited; ++index)
        named.append(QFileInfo(m_documents.at(index)).fileName());
    QCOMPARE(asked, named.mid(0, answers.size()));
    QCOMPARE(result, ends ? 0 : stillRunning);
    QCOMPARE(m_window->programEnd()->isDecided(), ends);
    QWidget* const shown = m_frame ? static_cast<QWidget*>(m_frame.get()) : m_window;
    QCOMPARE(shown->isVisible(), !ends);
    QCOMPARE(m_window->isVisible(), !ends);
    if (answers.contains(QStringLiteral("export")))
        QVERIFY(QFileInfo::exists(exported));
    if (ends)
        return;

    QCOMPARE(m_tabs->count(), 2);
    QCOMPARE(m_tabs->currentIndex(), 1);
    QCOMPARE(m_window->focusWidget(), focus);
    for (int index = 0; index < 2; ++index) {
        const auto* const tab = qobject_cast<DocumentTabWidget*>(m_tabs->widget(index));
        QCOMPARE(tab->wasModified(), index < edited);
    }
}

void TestProgramEnd::aQuitWhileAskingIsRefused_data()
{
    QTest::addColumn<bool>("discard");
    QTest::addColumn<bool>("ends");

    QTest::newRow("then discarded") << true << true;
    QTest::newRow("then cancelled") << false << false;
}

// The application told to quit while the question is open (by the system, say) neither ends the
// program past the question nor asks again: the answer decides.
void TestProgramEnd::aQuitWhileAskingIsRefused()
{
    QFETCH(bool, discard);
    QFETCH(bool, ends);

    openWindow(true);
    emit pageItems(*qobject_cast<DocumentTabWidget*>(m_tabs->widget(0))->documentView())
        .first()
        ->wasModified();
    int questions = 0;
    const ModalAnswerer answerer([&](QWidget* modal) {
        auto* const box = qobject_cast<QMessageBox*>(modal);
        if (box == nullptr)
            return false;
        ++questions;
        QCoreApplication::quit();
        box->button(discard ? QMessageBox::Discard : QMessageBox::Cancel)->click();
        return true;
    });

    const int result = runWith(
        [this] { m_frame->findChild<QPushButton*>(QStringLiteral("btn_close"))->click(); });

    QCOMPARE(questions, 1);
    QCOMPARE(result, ends ? 0 : stillRunning);
    QCOMPARE(m_frame->isVisible(), !ends);
    QCOMPARE(m_window->isVisible(), !ends);
}

ZELMORA_TEST_MAIN(TestProgramEnd)

#include "tst_programend.moc"
