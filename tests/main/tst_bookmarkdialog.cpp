/*
 * Checks the bookmark dialog laid over a plain widget that plays a document tab: the name it
 * presets from the file name and page, its geometry and dimmed look, and how Add, Return or Enter,
 * and Cancel store or refuse a bookmark and close. Each test starts with the bookmarks file
 * removed and a freshly shown tab. Each ends by deleting the tab, with any dialog still on it, and
 * by flushing the store so that pending writes land before the next test. Results are read back
 * through the store, and an untouched store is shown by the file still not existing after a flush.
 */
#include "common/productconstants.h"
#include "main/bookmarkdialog.h"
#include "main/bookmarkstore.h"
#include "tests/main/bookmarktestsupport.h"
#include "tests/support/testenvironment.h"
#include "tests/support/trytimeout.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>

using zelmora::Test::bookmarksOf;
using zelmora::Test::button;

// The dialog is laid over a shown stand-in for a document tab, as the tab would show it, and
// answered by clicking its buttons.
class TestBookmarkDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void presetsAndFocusesTheName_data();
    void presetsAndFocusesTheName();
    void coversItsParent();
    void storesTheNameAndCloses_data();
    void storesTheNameAndCloses();
    void enterAddsAsTheAddButton_data();
    void enterAddsAsTheAddButton();
    void refusesAnEmptyName();
    void existingBookmarkAddsNothingAndCloses();
    void cancelStoresNothingAndCloses();

private:
    // A new dialog over the tab, shown.
    QPointer<BookmarkDialog> showDialog(const QString& fileName, int page);

    // Owns the tab; each dialog is created as its child, so resetting it also deletes a dialog a
    // test left open.
    std::unique_ptr<QWidget> m_tab;
};

namespace {

// The store's file for this configuration; init removes it, so its absence after a flush shows
// that nothing was stored.
QString bookmarksPath()
{
    return QDir::homePath() + CONFIG_DIR + QStringLiteral("_bookmarks.json");
}

QLineEdit* nameField(QWidget* dialog)
{
    // Takes the first line edit found under the dialog, which the tests treat as the name field.
    return dialog->findChild<QLineEdit*>();
}

} // namespace

void TestBookmarkDialog::initTestCase()
{
    // The store writes into this folder, so it has to exist before any test saves.
    QVERIFY(QDir().mkpath(QDir::homePath() + CONFIG_DIR));
}

void TestBookmarkDialog::init()
{
    QFile::remove(bookmarksPath());
    m_tab = std::make_unique<QWidget>();
    m_tab->resize(640, 480);
    // The tab is shown and exposed before any dialog is laid over it, so the dialog's geometry and
    // the grabbed pixels come from a laid-out window.
    m_tab->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_tab.get()));
}

void TestBookmarkDialog::cleanup()
{
    m_tab.reset();
    // A change still being written must not reach the disk after the next test removed the file.
    BookmarkStore::flush(BookmarkStore::filePrefix());
}

QPointer<BookmarkDialog> TestBookmarkDialog::showDialog(const QString& fileName, int page)
{
    // With the tab as parent, the dialog is a child widget inside it rather than a window; the
    // QPointer turns null once the dialog deletes itself on close.
    QPointer<BookmarkDialog> dialog = new BookmarkDialog(fileName, page, m_tab.get());
    dialog->show();
    return dialog;
}

void TestBookmarkDialog::presetsAndFocusesTheName_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("name");

    // Worked names: "report.final.djvu" at page 7 keeps only what precedes the first dot, giving
    // "report_7"; "notes" has no dot and stays whole, giving "notes_12"; the markers in "scan%1%2"
    // must pass into the name unchanged.
    QTest::newRow("name with two dots")
        << QStringLiteral("report.final.djvu") << 7 << QStringLiteral("report_7");
    QTest::newRow("name without a suffix")
        << QStringLiteral("notes") << 12 << QStringLiteral("notes_12");
    QTest::newRow("place markers in the name")
        << QStringLiteral("scan%1%2.djvu") << 7 << QStringLiteral("scan%1%2_7");
}

void TestBookmarkDialog::presetsAndFocusesTheName()
{
    QFETCH(QString, fileName);
    QFETCH(int, page);
    QFETCH(QString, name);

    // Focus only moves inside an active window, so the tab must be active before the focus check
    // can pass.
    QVERIFY(QTest::qWaitForWindowActive(m_tab.get()));
    const QPointer<BookmarkDialog> dialog = showDialog(fileName, page);
    QCOMPARE(nameField(dialog)->text(), name);
    // Focus may arrive after show returns, hence the retry until the shared timeout.
    QTRY_VERIFY_WITH_TIMEOUT(nameField(dialog)->hasFocus(), zelmora::Test::tryTimeoutMs);
}

void TestBookmarkDialog::coversItsParent()
{
    // A size other than the one set in init shows that the dialog follows its parent's current
    // rect, here QRect(0, 0, 700, 500).
    m_tab->resize(700, 500);
    const QPointer<BookmarkDialog> dialog = showDialog(QStringLiteral("a.djvu"), 1);

    QVERIFY(!dialog->isWindow());
    QCOMPARE(dialog->parentWidget(), m_tab.get());
    QCOMPARE(dialog->geometry(), m_tab->rect());
    QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));

    // The tab shows dimmed around the white card.
    m_tab->setStyleSheet(QStringLiteral("background: white;"));
    // On a white tab, a corner pixel with red between 140 and 170 shows a dark layer drawn over
    // the tab outside the card.
    const QImage image = m_tab->grab().toImage();
    const QColor corner = image.pixelColor(5, 5);
    QVERIFY2(corner.red() > 140 && corner.red() < 170, qPrintable(corner.name()));
    const QWidget* card = dialog->findChild<QWidget*>(QStringLiteral("contentWidget"));
    QVERIFY(card);
    // The card keeps a fixed 350 by 115 size, and a point 8 pixels above its centre must stay pure
    // white, not dimmed.
    QCOMPARE(card->size(), QSize(350, 115));
    QCOMPARE(image.pixelColor(card->geometry().center() + QPoint(0, -8)).name(),
             QStringLiteral("#ffffff"));
}

void TestBookmarkDialog::storesTheNameAndCloses_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("preset name") << QStringLiteral("report_7");
    // Blanks only are not refused, unlike an empty name, and outer blanks are kept: " Chapter 2 "
    // on page 7 is stored as "7: Chapter 2 ".
    QTest::newRow("blanks only") << QStringLiteral("   ");
    QTest::newRow("name with outer blanks") << QStringLiteral(" Chapter 2 ");
}

void TestBookmarkDialog::storesTheNameAndCloses()
{
    QFETCH(QString, name);

    const QPointer<BookmarkDialog> dialog = showDialog(QStringLiteral("report.final.djvu"), 7);
    QSignalSpy finished(dialog.data(), &QDialog::finished);
    nameField(dialog)->setText(name);
    // ignoreMessage also fails the test if the message never comes, so the Add click must end with
    // the "~BookmarkDialog" debug message.
    QTest::ignoreMessage(QtDebugMsg, "~BookmarkDialog");
    button(dialog, QStringLiteral("Add"))->click();

    QCOMPARE(bookmarksOf(QStringLiteral("report.final.djvu")),
             QStringList {QStringLiteral("7:") + name});
    QCOMPARE(finished.size(), 1);
    // finished carries the result code as its only argument; Add ends with Accepted.
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Accepted));
    // The dialog deletes itself after closing, so the pointer turns null only once that deletion
    // has run.
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), zelmora::Test::tryTimeoutMs);
}

void TestBookmarkDialog::enterAddsAsTheAddButton_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("name");

    QTest::newRow("Return") << int(Qt::Key_Return) << QStringLiteral("Chapter 2");
    QTest::newRow("Enter of the keypad") << int(Qt::Key_Enter) << QStringLiteral("Chapter 2");
    // An empty name is refused, as by the button.
    QTest::newRow("Return on an empty name") << int(Qt::Key_Return) << QString();
}

void TestBookmarkDialog::enterAddsAsTheAddButton()
{
    QFETCH(int, key);
    QFETCH(QString, name);

    QVERIFY(QTest::qWaitForWindowActive(m_tab.get()));
    const QPointer<BookmarkDialog> dialog = showDialog(QStringLiteral("report.djvu"), 3);
    // The key goes to the field, so the field must hold focus first, as it would for the user's
    // typing.
    QTRY_VERIFY_WITH_TIMEOUT(nameField(dialog)->hasFocus(), zelmora::Test::tryTimeoutMs);
    nameField(dialog)->setText(name);
    QSignalSpy finished(dialog.data(), &QDialog::finished);
    // Only an accepted name destroys the dialog at this point; for an empty name the message is
    // expected later, just before the explicit close.
    if (!name.isEmpty()) {
        QTest::ignoreMessage(QtDebugMsg, "~BookmarkDialog");
    }
    QTest::keyClick(nameField(dialog), Qt::Key(key));
    // Runs pending deleteLater calls now, so an accepted dialog is already gone and a refused one
    // is shown to be still alive.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    if (name.isEmpty()) {
        QCOMPARE(finished.size(), 0);
        QVERIFY(!dialog.isNull());
        // Flushing first lets any pending write land, so a missing file means nothing was stored.
        BookmarkStore::flush(BookmarkStore::filePrefix());
        QVERIFY(!QFile::exists(bookmarksPath()));
        QTest::ignoreMessage(QtDebugMsg, "~BookmarkDialog");
        // WA_DeleteOnClose makes close delete the refused dialog, which the check below waits for.
        dialog->close();
    } else {
        QCOMPARE(bookmarksOf(QStringLiteral("report.djvu")),
                 QStringList {QStringLiteral("3:") + name});
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Accepted));
    }
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), zelmora::Test::tryTimeoutMs);
}

void TestBookmarkDialog::refusesAnEmptyName()
{
    const QPointer<BookmarkDialog> dialog = showDialog(QStringLiteral("a.djvu"), 2);
    nameField(dialog)->clear();
    button(dialog, QStringLiteral("Add"))->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A refused name leaves the dialog open and visible even after deferred deletions have run.
    QVERIFY(!dialog.isNull());
    QVERIFY(dialog->isVisible());
    BookmarkStore::flush(BookmarkStore::filePrefix());
    QVERIFY(!QFile::exists(bookmarksPath()));

    QTest::ignoreMessage(QtDebugMsg, "~BookmarkDialog");
    dialog->close();
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), zelmora::Test::tryTimeoutMs);
}

void TestBookmarkDialog::existingBookmarkAddsNothingAndCloses()
{
    // The preset name for a.djvu at page 4 is "a_4", equal to this stored bookmark, so Add meets
    // an existing entry and must leave exactly one.
    BookmarkStore::add(BookmarkStore::filePrefix(), QStringLiteral("a.djvu"), 4,
                       QStringLiteral("a_4"));
    const QPointer<BookmarkDialog> dialog = showDialog(QStringLiteral("a.djvu"), 4);
    QTest::ignoreMessage(QtDebugMsg, "~BookmarkDialog");
    button(dialog, QStringLiteral("Add"))->click();

    QCOMPARE(bookmarksOf(QStringLiteral("a.djvu")), QStringList {QStringLiteral("4:a_4")});
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), zelmora::Test::tryTimeoutMs);
}

void TestBookmarkDialog::cancelStoresNothingAndCloses()
{
    const QPointer<BookmarkDialog> dialog = showDialog(QStringLiteral("a.djvu"), 2);
    QSignalSpy finished(dialog.data(), &QDialog::finished);
    QTest::ignoreMessage(QtDebugMsg, "~BookmarkDialog");
    button(dialog, QStringLiteral("Cancel"))->click();

    QCOMPARE(finished.size(), 1);
    // Cancel finishes with Rejected, and the flush after the dialog is gone must still leave no
    // file.
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), zelmora::Test::tryTimeoutMs);
    BookmarkStore::flush(BookmarkStore::filePrefix());
    QVERIFY(!QFile::exists(bookmarksPath()));
}

ZELMORA_TEST_MAIN(TestBookmarkDialog)
#include "tst_bookmarkdialog.moc"
