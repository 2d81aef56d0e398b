/*
 * Tests the bookmark manager: a tree of file rows, each holding rows for its bookmarks with the
 * page kept under Qt::UserRole, plus Delete, Rename and Open buttons that depend on the current
 * row and on which files are open. Bookmarks are written through the store before the dialog is
 * built. Changes are checked both in the tree and by reading the store back, and each test starts
 * from a removed bookmarks file and ends with a flush. Helpers find rows by file name and title,
 * click them with the mouse and rename through the inline editor. A store of 400 files checks that
 * the tree can be worked while its rows are still being added.
 */
#include "common/productconstants.h"
#include "main/bookmarklistdialog.h"
#include "main/bookmarkstore.h"
#include "tests/main/bookmarktestsupport.h"
#include "tests/support/testenvironment.h"
#include "tests/support/trytimeout.h"

#include <memory>

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>

using zelmora::Test::bookmarksOf;
using zelmora::Test::button;

// The manager is shown over bookmarks written to the store beforehand and worked with the mouse
// and keyboard as a person would; the one run through exec() is answered from a timer.
class TestBookmarkListDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listsTheStoredBookmarks();
    void showsNothingForNoBookmarks_data();
    void showsNothingForNoBookmarks();
    void enablesButtonsForTheCurrentRow_data();
    void enablesButtonsForTheCurrentRow();
    void openJumpsToTheBookmarkAndAccepts();
    void renameFindsTheBookmarkByItsOldTitle_data();
    void renameFindsTheBookmarkByItsOldTitle();
    void deleteRemovesFromStoreAndTree_data();
    void deleteRemovesFromStoreAndTree();
    void doubleClickNeitherEditsNorOpens();
    void worksWhileRowsArrive_data();
    void worksWhileRowsArrive();
};

namespace {

// File names shared by the sample bookmarks and by the open-file lists of the tests.
const QString aDjvu = QStringLiteral("a.djvu");
const QString bDjvu = QStringLiteral("b.djvu");

QString bookmarksPath()
{
    return QDir::homePath() + CONFIG_DIR + QStringLiteral("_bookmarks.json");
}

// a.djvu: 3 "Intro", 3 "Second", 9 "End"; b.djvu: 1 "Only".
void addSampleBookmarks()
{
    // Page 3 gets two bookmarks, so rename and delete must tell them apart by title rather than by
    // page.
    const QString prefix = BookmarkStore::filePrefix();
    BookmarkStore::add(prefix, aDjvu, 3, QStringLiteral("Intro"));
    BookmarkStore::add(prefix, aDjvu, 3, QStringLiteral("Second"));
    BookmarkStore::add(prefix, aDjvu, 9, QStringLiteral("End"));
    BookmarkStore::add(prefix, bDjvu, 1, QStringLiteral("Only"));
}

std::unique_ptr<BookmarkListDialog> showDialog(const QStringList& openFileNames)
{
    // No parent: each dialog is its own window, owned by the returned pointer and deleted when
    // that pointer goes out of scope.
    auto dialog = std::make_unique<BookmarkListDialog>(openFileNames);
    dialog->show();
    return dialog;
}

QTreeView* treeOf(QWidget* dialog)
{
    // The first tree view under the dialog, which the tests take as the bookmark tree.
    return dialog->findChild<QTreeView*>();
}

// The tree as "file" rows, each followed by its "  page:title" rows, with the page the row keeps.
QStringList treeRows(QWidget* dialog)
{
    // Walks two levels only, top rows and then their children; a file row gives its text, a
    // bookmark row gives its UserRole page and its text, so a.djvu's first bookmark reads "
    // 3:Intro".
    const QAbstractItemModel* model = treeOf(dialog)->model();
    QStringList rows;
    for (int file = 0; file < model->rowCount(); ++file) {
        const QModelIndex fileIndex = model->index(file, 0);
        rows.append(fileIndex.data().toString());
        for (int bookmark = 0; bookmark < model->rowCount(fileIndex); ++bookmark) {
            const QModelIndex index = model->index(bookmark, 0, fileIndex);
            rows.append(QStringLiteral("  %1:%2")
                            .arg(index.data(Qt::UserRole).toInt())
                            .arg(index.data().toString()));
        }
    }
    return rows;
}

// The row of the file, or of its bookmark with this title when the title is not null.
QModelIndex rowOf(QWidget* dialog, const QString& fileName, const QString& title = QString())
{
    // Returns the first top row whose text equals fileName; a null title stops there, while any
    // other title, even an empty one, searches that file's children.
    const QAbstractItemModel* model = treeOf(dialog)->model();
    for (int file = 0; file < model->rowCount(); ++file) {
        const QModelIndex fileIndex = model->index(file, 0);
        if (fileIndex.data().toString() != fileName) {
            continue;
        }
        if (title.isNull()) {
            return fileIndex;
        }
        for (int bookmark = 0; bookmark < model->rowCount(fileIndex); ++bookmark) {
            const QModelIndex index = model->index(bookmark, 0, fileIndex);
            if (index.data().toString() == title) {
                return index;
            }
        }
    }
    // An invalid index when no row matches, which clickRow reports as false.
    return {};
}

// Clicks the row as the user would; false when there is no such row.
bool clickRow(QWidget* dialog, const QString& fileName, const QString& title = QString())
{
    QTreeView* tree = treeOf(dialog);
    const QModelIndex index = rowOf(dialog, fileName, title);
    if (!index.isValid()) {
        return false;
    }
    // With hundreds of files, later rows lie outside the viewport; scrolling first makes
    // visualRect point at a visible spot the click can hit.
    tree->scrollTo(index);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(index).center());
    // True only when the click made this row current, so a click that missed fails the caller.
    return tree->currentIndex() == index;
}

// Renames the current row through Rename, typing newTitle and confirming it with Return as the
// user does; false when no editor opened with the row's text or it did not close again.
bool renameCurrentRow(QWidget* dialog, const QString& fileName, const QString& newTitle)
{
    QTreeView* tree = treeOf(dialog);
    // Read before Rename, since the editor is expected to open holding exactly this text.
    const QString text = tree->currentIndex().data().toString();
    button(dialog, QStringLiteral("Rename"))->click();
    auto* editor = tree->findChild<QLineEdit*>();
    if (editor == nullptr || editor->text() != text) {
        return false;
    }
    editor->setText(newTitle);
    // ignoreMessage fails the test unless this debug line, built from the file name and the new
    // title, is logged when the rename is stored.
    QTest::ignoreMessage(
        QtDebugMsg,
        qUtf8Printable(QStringLiteral("书签重命名成功:%1 -> %2").arg(fileName, newTitle)));
    QTest::keyClick(editor, Qt::Key_Return);
    // Return should commit the edit and close the editor; qWaitFor gives up after its default
    // timeout and returns false.
    return QTest::qWaitFor([tree] { return tree->findChild<QLineEdit*>() == nullptr; });
}

// The files of a store too large to be shown in one step: "file-<n>.djvu" with the bookmarks
// "Chapter 1" to "Chapter 5" on pages 1 to 5.
constexpr int manyFiles = 400;
// 400 files of 5 chapters each make 2000 bookmarks.
constexpr int chaptersPerFile = 5;

QString manyFileName(int file)
{
    // Pads the number to three digits: 7 gives "file-007.djvu" and 399 gives "file-399.djvu".
    return QStringLiteral("file-%1.djvu").arg(file, 3, 10, QLatin1Char('0'));
}

QStringList manyFileChapters(const QString& format)
{
    QStringList chapters;
    for (int chapter = 1; chapter <= chaptersPerFile; ++chapter) {
        // arg fills every %1, so "  %1:Chapter %1" at chapter 2 becomes "  2:Chapter 2", and
        // "%1:Chapter %1" becomes "2:Chapter 2".
        chapters.append(format.arg(chapter));
    }
    return chapters;
}

void saveManyFiles()
{
    // Builds the whole root, {"bookmarks": [{fileName, children: [{title, page}]}]}, and writes it
    // with a single save instead of one add per bookmark.
    QJsonArray entries;
    for (int file = 0; file < manyFiles; ++file) {
        QJsonArray children;
        for (int chapter = 1; chapter <= chaptersPerFile; ++chapter) {
            children.append(
                QJsonObject {{QStringLiteral("title"), QStringLiteral("Chapter %1").arg(chapter)},
                             {QStringLiteral("page"), chapter}});
        }
        entries.append(QJsonObject {{QStringLiteral("fileName"), manyFileName(file)},
                                    {QStringLiteral("children"), children}});
    }
    BookmarkStore::save(BookmarkStore::filePrefix(),
                        QJsonObject {{QStringLiteral("bookmarks"), entries}});
}

QString enabledButtons(QWidget* dialog)
{
    // Names the enabled buttons in the fixed order Delete, Rename, Open, separated by spaces, or
    // gives an empty string when none is enabled.
    QStringList enabled;
    for (const QString& text :
         {QStringLiteral("Delete"), QStringLiteral("Rename"), QStringLiteral("Open")}) {
        if (button(dialog, text)->isEnabled()) {
            enabled.append(text);
        }
    }
    return enabled.join(QLatin1Char(' '));
}

} // namespace

void TestBookmarkListDialog::initTestCase()
{
    // The store writes into this folder, so it must exist first.
    QVERIFY(QDir().mkpath(QDir::homePath() + CONFIG_DIR));
}

void TestBookmarkListDialog::init()
{
    // Each test starts with no bookmarks file, so the store holds only what the test writes.
    QFile::remove(bookmarksPath());
}

void TestBookmarkListDialog::cleanup()
{
    // A change still being written must not reach the disk after the next test removed the file.
    BookmarkStore::flush(BookmarkStore::filePrefix());
}

void TestBookmarkListDialog::listsTheStoredBookmarks()
{
    addSampleBookmarks();
    // A page the store cannot read as a whole number shows as page 0; unknown keys are ignored.
    QJsonObject root = BookmarkStore::load(BookmarkStore::filePrefix());
    QJsonArray entries = root.value(QStringLiteral("bookmarks")).toArray();
    // The added entry carries an unknown key and two pages that are not whole numbers, the text
    // "5" and 2.5; both are expected as page 0 below.
    entries.append(
        QJsonObject {{QStringLiteral("fileName"), QStringLiteral("C.djvu")},
                     {QStringLiteral("extra"), true},
                     {QStringLiteral("children"),
                      QJsonArray {QJsonObject {{QStringLiteral("title"), QStringLiteral("Odd")},
                                               {QStringLiteral("page"), QStringLiteral("5")}},
                                  QJsonObject {{QStringLiteral("title"), QStringLiteral("Half")},
                                               {QStringLiteral("page"), 2.5}}}}});
    root.insert(QStringLiteral("bookmarks"), entries);
    BookmarkStore::save(BookmarkStore::filePrefix(), root);

    const auto dialog = showDialog({aDjvu});

    QCOMPARE(dialog->windowTitle(), QStringLiteral("Bookmarks"));
    // The dialog opens at a fixed 500 by 528.
    QCOMPARE(dialog->size(), QSize(500, 528));
    // Files come in stored order, each with its bookmarks in stored order, and the appended C.djvu
    // comes last.
    QCOMPARE(treeRows(dialog.get()),
             QStringList({aDjvu, QStringLiteral("  3:Intro"), QStringLiteral("  3:Second"),
                          QStringLiteral("  9:End"), bDjvu, QStringLiteral("  1:Only"),
                          QStringLiteral("C.djvu"), QStringLiteral("  0:Odd"),
                          QStringLiteral("  0:Half")}));
    QTreeView* tree = treeOf(dialog.get());
    // The header is hidden, yet the model still names its only column.
    QVERIFY(tree->isHeaderHidden());
    QCOMPARE(tree->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Bookmarks"));
    // The checks below need the items themselves, so the model must be a QStandardItemModel.
    const auto* model = qobject_cast<const QStandardItemModel*>(tree->model());
    QVERIFY(model);
    for (int file = 0; file < model->rowCount(); ++file) {
        const QStandardItem* fileItem = model->item(file);
        // Every file row starts expanded and is not editable, while each bookmark row is editable.
        QVERIFY(tree->isExpanded(fileItem->index()));
        QVERIFY(!fileItem->isEditable());
        QVERIFY(fileItem->hasChildren());
        for (int bookmark = 0; bookmark < fileItem->rowCount(); ++bookmark) {
            QVERIFY(fileItem->child(bookmark)->isEditable());
        }
    }
    // With no row current, no button is enabled.
    QCOMPARE(enabledButtons(dialog.get()), QString());
}

void TestBookmarkListDialog::showsNothingForNoBookmarks_data()
{
    QTest::addColumn<QByteArray>("content");

    // A null array means no file is written at all; the other rows write unreadable or empty
    // content.
    QTest::newRow("no bookmarks file") << QByteArray();
    QTest::newRow("not JSON") << QByteArrayLiteral("{\"bookmarks\": [");
    QTest::newRow("JSON array") << QByteArrayLiteral("[1, 2]");
    QTest::newRow("no entries") << QByteArrayLiteral("{\"bookmarks\": []}");
}

void TestBookmarkListDialog::showsNothingForNoBookmarks()
{
    QFETCH(QByteArray, content);

    if (!content.isNull()) {
        QFile file(bookmarksPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
    }
    const auto dialog = showDialog({aDjvu});

    QCOMPARE(treeRows(dialog.get()), QStringList());
    QCOMPARE(enabledButtons(dialog.get()), QString());
    // Delete with no current row does nothing and leaves the dialog open.
    button(dialog.get(), QStringLiteral("Delete"))->click();
    QVERIFY(dialog->isVisible());

    // Showing the bookmarks writes nothing, so an unreadable file stays as it was.
    BookmarkStore::flush(BookmarkStore::filePrefix());
    QFile file(bookmarksPath());
    // A null content means there never was a file, and none may appear; otherwise the bytes must
    // be unchanged.
    if (content.isNull()) {
        QVERIFY(!file.exists());
    } else {
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    }
}

void TestBookmarkListDialog::enablesButtonsForTheCurrentRow_data()
{
    QTest::addColumn<QStringList>("openFileNames");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("enabled");

    const QString none;
    // A file row allows only Delete, even when its file is open.
    QTest::newRow("file row of an open file")
        << QStringList {aDjvu} << aDjvu << none << QStringLiteral("Delete");
    QTest::newRow("bookmark of an open file")
        << QStringList {bDjvu, aDjvu} << aDjvu << QStringLiteral("End")
        << QStringLiteral("Delete Rename Open");
    // Open is enabled only for a bookmark whose file name is in the open list, so a bookmark of
    // b.djvu gets Delete and Rename only.
    QTest::newRow("bookmark of a file not open")
        << QStringList {aDjvu} << bDjvu << QStringLiteral("Only")
        << QStringLiteral("Delete Rename");
    // The match is exact: a name that differs in letter case, or that is given as a path, does not
    // count as open.
    QTest::newRow("open file differing in letter case")
        << QStringList {QStringLiteral("A.djvu")} << aDjvu << QStringLiteral("Intro")
        << QStringLiteral("Delete Rename");
    QTest::newRow("open file path, not name")
        << QStringList {QStringLiteral("/docs/a.djvu")} << aDjvu << QStringLiteral("Intro")
        << QStringLiteral("Delete Rename");
}

void TestBookmarkListDialog::enablesButtonsForTheCurrentRow()
{
    QFETCH(QStringList, openFileNames);
    QFETCH(QString, fileName);
    QFETCH(QString, title);
    QFETCH(QString, enabled);

    addSampleBookmarks();
    const auto dialog = showDialog(openFileNames);
    // The window must be exposed before the click, or the row has no place on screen to receive
    // it.
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QVERIFY(clickRow(dialog.get(), fileName, title));
    QCOMPARE(enabledButtons(dialog.get()), enabled);
}

void TestBookmarkListDialog::openJumpsToTheBookmarkAndAccepts()
{
    addSampleBookmarks();
    BookmarkListDialog dialog({aDjvu});
    QSignalSpy jumps(&dialog, &BookmarkListDialog::jumpToPage);
    bool clicked = false;
    // Run as the main window runs it; the user picks the bookmark and chooses Open.
    QTimer::singleShot(0, &dialog, [&] {
        // The timer fires inside exec's event loop, once the dialog is running modally.
        clicked = clickRow(&dialog, aDjvu, QStringLiteral("End"));
        button(&dialog, QStringLiteral("Open"))->click();
        // If Open did not close the dialog, rejecting it makes exec return, so the check below
        // fails instead of waiting forever.
        if (dialog.isVisible()) {
            dialog.reject();
        }
    });

    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QVERIFY(clicked);
    QCOMPARE(jumps.size(), 1);
    // jumpToPage carries the file name and the page of the picked bookmark, 9 for End.
    QCOMPARE(jumps.at(0), QVariantList({aDjvu, 9}));
    // Opening only jumps; the store is unchanged.
    QCOMPARE(bookmarksOf(aDjvu),
             QStringList(
                 {QStringLiteral("3:Intro"), QStringLiteral("3:Second"), QStringLiteral("9:End")}));
}

void TestBookmarkListDialog::renameFindsTheBookmarkByItsOldTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("newTitles");
    QTest::addColumn<QStringList>("stored");

    // Intro and Second share page 3, so only the old title tells which one to rename: renaming
    // Second must leave Intro as it was.
    QTest::newRow("second of two on one page")
        << QStringLiteral("Second") << QStringList {QStringLiteral("Renamed")}
        << QStringList {QStringLiteral("3:Intro"), QStringLiteral("3:Renamed"),
                        QStringLiteral("9:End")};
    QTest::newRow("first of two on one page")
        << QStringLiteral("Intro") << QStringList {QStringLiteral("Start")}
        << QStringList {QStringLiteral("3:Start"), QStringLiteral("3:Second"),
                        QStringLiteral("9:End")};
    // The second rename must find the bookmark by "Last", its title after the first rename, giving
    // "9:Back".
    QTest::newRow("twice in a row")
        << QStringLiteral("End") << QStringList {QStringLiteral("Last"), QStringLiteral("Back")}
        << QStringList {QStringLiteral("3:Intro"), QStringLiteral("3:Second"),
                        QStringLiteral("9:Back")};
    // An empty new title is stored as it is, giving "9:".
    QTest::newRow("to an empty text")
        << QStringLiteral("End") << QStringList {QString()}
        << QStringList {QStringLiteral("3:Intro"), QStringLiteral("3:Second"),
                        QStringLiteral("9:")};
}

void TestBookmarkListDialog::renameFindsTheBookmarkByItsOldTitle()
{
    QFETCH(QString, title);
    QFETCH(QStringList, newTitles);
    QFETCH(QStringList, stored);

    addSampleBookmarks();
    const auto dialog = showDialog({aDjvu});
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QTreeView* tree = treeOf(dialog.get());
    QVERIFY(clickRow(dialog.get(), aDjvu, title));
    // Kept across the renames: the row stays in place, so the same index shows each new title.
    const QModelIndex index = tree->currentIndex();

    for (const QString& newTitle : newTitles) {
        QVERIFY(renameCurrentRow(dialog.get(), aDjvu, newTitle));
        QCOMPARE(index.data().toString(), newTitle);
    }

    QCOMPARE(bookmarksOf(aDjvu), stored);
    // The other file's bookmark is untouched.
    QCOMPARE(bookmarksOf(bDjvu), QStringList {QStringLiteral("1:Only")});
}

void TestBookmarkListDialog::deleteRemovesFromStoreAndTree_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("storedA");
    QTest::addColumn<QStringList>("storedB");
    // The buttons follow the row that becomes current and selected in place of the deleted one.
    QTest::addColumn<QString>("enabledAfter");

    const QStringList allA {QStringLiteral("3:Intro"), QStringLiteral("3:Second"),
                            QStringLiteral("9:End")};
    const QStringList allB {QStringLiteral("1:Only")};
    // Both files are open, so the row that becomes current after Second is deleted is a bookmark
    // of an open file and enables all three buttons.
    QTest::newRow("second of two on one page")
        << aDjvu << QStringLiteral("Second")
        << QStringList {aDjvu, QStringLiteral("  3:Intro"), QStringLiteral("  9:End"), bDjvu,
                        QStringLiteral("  1:Only")}
        << QStringList {QStringLiteral("3:Intro"), QStringLiteral("9:End")} << allB
        << QStringLiteral("Delete Rename Open");
    // The file row stays until the manager is opened again; the store has dropped the entry.
    QTest::newRow("last bookmark of a file")
        << bDjvu << QStringLiteral("Only")
        << QStringList {aDjvu, QStringLiteral("  3:Intro"), QStringLiteral("  3:Second"),
                        QStringLiteral("  9:End"), bDjvu}
        << allA << QStringList() << QStringLiteral("Delete");
    // A null title clicks the file row itself; deleting it drops the file with all its bookmarks,
    // and the row that becomes current is a file row, enabling only Delete.
    QTest::newRow("file row with all its bookmarks")
        << aDjvu << QString() << QStringList {bDjvu, QStringLiteral("  1:Only")} << QStringList()
        << allB << QStringLiteral("Delete");
}

void TestBookmarkListDialog::deleteRemovesFromStoreAndTree()
{
    QFETCH(QString, fileName);
    QFETCH(QString, title);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, storedA);
    QFETCH(QStringList, storedB);
    QFETCH(QString, enabledAfter);

    addSampleBookmarks();
    // Both files are open, which decides whether Open can be enabled afterwards.
    const auto dialog = showDialog({aDjvu, bDjvu});
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QVERIFY(clickRow(dialog.get(), fileName, title));
    button(dialog.get(), QStringLiteral("Delete"))->click();

    QCOMPARE(treeRows(dialog.get()), rows);
    QCOMPARE(bookmarksOf(aDjvu), storedA);
    QCOMPARE(bookmarksOf(bDjvu), storedB);
    QCOMPARE(enabledButtons(dialog.get()), enabledAfter);
    // The new current row must also be selected, not merely current.
    QVERIFY(
        treeOf(dialog.get())->selectionModel()->isSelected(treeOf(dialog.get())->currentIndex()));

    // Opened again, the manager shows a file only while it has bookmarks.
    const auto reopened = showDialog({});
    QCOMPARE(treeRows(reopened.get()).contains(aDjvu), !storedA.isEmpty());
    QCOMPARE(treeRows(reopened.get()).contains(bDjvu), !storedB.isEmpty());
}

void TestBookmarkListDialog::doubleClickNeitherEditsNorOpens()
{
    addSampleBookmarks();
    const auto dialog = showDialog({aDjvu});
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QSignalSpy jumps(dialog.get(), &BookmarkListDialog::jumpToPage);
    QTreeView* tree = treeOf(dialog.get());
    const QPoint centre
        = tree->visualRect(rowOf(dialog.get(), aDjvu, QStringLiteral("End"))).center();

    // A first click and then a double click on the same spot, as the user's pointer would send
    // them.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, centre);
    // Lets any queued reaction to the double click run before the checks.
    QCoreApplication::processEvents();

    QVERIFY(tree->findChild<QLineEdit*>() == nullptr);
    QCOMPARE(jumps.size(), 0);
    QVERIFY(dialog->isVisible());
    // The dialog was never accepted, so its result stays Rejected.
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
}

void TestBookmarkListDialog::worksWhileRowsArrive_data()
{
    // What the user does to the first file before the last rows have arrived.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("title");
    // The first file's rows in the tree afterwards, and its bookmarks in the store.
    QTest::addColumn<QStringList>("firstRows");
    QTest::addColumn<QStringList>("firstStored");

    // The first file's rows are "file-000.djvu" followed by "  1:Chapter 1" to "  5:Chapter 5";
    // index 0 is the file row, so Chapter 2 sits at index 2 in the rows but at index 1 in the
    // stored list.
    const QStringList allRows = QStringList {manyFileName(0)} + manyFileChapters("  %1:Chapter %1");
    const QStringList allStored = manyFileChapters(QStringLiteral("%1:Chapter %1"));
    QStringList renamedRows = allRows;
    renamedRows[2] = QStringLiteral("  2:Renamed");
    QStringList renamedStored = allStored;
    renamedStored[1] = QStringLiteral("2:Renamed");

    QTest::newRow("nothing") << QString() << QString() << allRows << allStored;
    QTest::newRow("rename a bookmark")
        << QStringLiteral("rename") << QStringLiteral("Chapter 2") << renamedRows << renamedStored;
    // Deleting Chapter 2 drops index 2 of the rows and index 1 of the stored list.
    QTest::newRow("delete a bookmark") << QStringLiteral("delete") << QStringLiteral("Chapter 2")
                                       << QStringList(allRows.mid(0, 2) + allRows.mid(3))
                                       << QStringList(allStored.mid(0, 1) + allStored.mid(2));
    // A null title makes clickRow pick the file row; deleting it leaves neither rows nor stored
    // bookmarks for the first file.
    QTest::newRow("delete the file row")
        << QStringLiteral("delete") << QString() << QStringList() << QStringList();
}

void TestBookmarkListDialog::worksWhileRowsArrive()
{
    QFETCH(QString, action);
    QFETCH(QString, title);
    QFETCH(QStringList, firstRows);
    QFETCH(QStringList, firstStored);

    saveManyFiles();
    // An empty open list: no file is open in this test.
    const auto dialog = showDialog({});
    QTreeView* tree = treeOf(dialog.get());
    const QAbstractItemModel* model = tree->model();
    // The case itself: the dialog is shown before its last rows have arrived.
    QVERIFY(model->rowCount() < manyFiles);

    const QString first = manyFileName(0);
    // The action works on the first file while later files are still missing from the tree.
    if (!action.isEmpty()) {
        QVERIFY(clickRow(dialog.get(), first, title));
        if (action == QStringLiteral("rename")) {
            QVERIFY(renameCurrentRow(dialog.get(), first, QStringLiteral("Renamed")));
        } else {
            button(dialog.get(), QStringLiteral("Delete"))->click();
        }
    }

    // 400 file rows at the end, or 399 when the first file's row was deleted.
    const int files = manyFiles - (firstRows.isEmpty() ? 1 : 0);
    // Waits for the remaining rows to arrive, bounded by the shared timeout.
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), files, zelmora::Test::tryTimeoutMs);
    QStringList rows = firstRows;
    // Every other file is expected whole, after the first file's rows.
    for (int file = 1; file < manyFiles; ++file) {
        rows += QStringList {manyFileName(file)} + manyFileChapters("  %1:Chapter %1");
    }
    QCOMPARE(treeRows(dialog.get()), rows);
    // Rows that arrived after the dialog was shown must also be expanded.
    for (int file = 0; file < files; ++file) {
        QVERIFY(tree->isExpanded(model->index(file, 0)));
    }
    QCOMPARE(bookmarksOf(first), firstStored);

    // The rows of the last batch are renamed and deleted as the first ones.
    const QString last = manyFileName(manyFiles - 1);
    // The rows of file-399.djvu arrive last; renaming its Chapter 5 and deleting its Chapter 1
    // must update the store as for the first file, leaving pages 2 to 5.
    QVERIFY(clickRow(dialog.get(), last, QStringLiteral("Chapter 5")));
    QVERIFY(renameCurrentRow(dialog.get(), last, QStringLiteral("Last")));
    QVERIFY(clickRow(dialog.get(), last, QStringLiteral("Chapter 1")));
    button(dialog.get(), QStringLiteral("Delete"))->click();
    QCOMPARE(bookmarksOf(last),
             QStringList({QStringLiteral("2:Chapter 2"), QStringLiteral("3:Chapter 3"),
                          QStringLiteral("4:Chapter 4"), QStringLiteral("5:Last")}));
}

ZELMORA_TEST_MAIN(TestBookmarkListDialog)
#include "tst_bookmarklistdialog.moc"
