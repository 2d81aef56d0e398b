#include "tests/support/pdfbuilder.h"
#include "tests/support/testenvironment.h"
#include "tests/viewer/signallog.h"
#include "viewer/documentview.h"

#include <QFile>
#include <QSaveFile>
#include <QSettings>

using namespace zelmora;
using namespace zelmora::Test;

namespace {

constexpr int autoRefreshTimeout = 100;

QByteArray pagesPdf(int pages)
{
    PdfBuilder builder;
    for (int page = 0; page < pages; ++page) {
        builder.addPage();
        builder.addText(page, QPointF(72, 72), 12, QStringLiteral("Page %1").arg(page + 1));
    }
    return builder.toPdf();
}

// Writes the file in place in a few pieces, each a change that the file watcher can report.
bool rewriteInPieces(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    const qsizetype piece = contents.size() / 3 + 1;
    for (qsizetype start = 0; start < contents.size(); start += piece) {
        if (file.write(contents.mid(start, piece)) < 0 || !file.flush()) {
            return false;
        }
    }
    return true;
}

// Replaces the file as saving programs do: a new file renamed over the old one.
bool replace(const QString& path, const QByteArray& contents)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size()
        && file.commit();
}

} // namespace

// Automatic reloading, with the stored settings on and a short delay: a burst of changes to the
// file reloads once after the delay, a file replaced by a save stays watched, and a deleted file
// marks the view modified and keeps its document.
class TestDocumentViewAutoRefresh : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void changesReloadOnce();
    void deletedFileMarksModified();

private:
    QTemporaryDir m_directory;
    QString m_path;
};

void TestDocumentViewAutoRefresh::initTestCase()
{
    QVERIFY(m_directory.isValid());
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("zelmora"),
                    QStringLiteral("zelmora"));
    store.setValue(QStringLiteral("documentView/autoRefresh"), true);
    store.setValue(QStringLiteral("documentView/autoRefreshTimeout"), autoRefreshTimeout);
    store.sync();
    QCOMPARE(store.status(), QSettings::NoError);
}

void TestDocumentViewAutoRefresh::init()
{
    m_path = m_directory.filePath(QStringLiteral("watched.pdf"));
    QFile::remove(m_path);
    QVERIFY(replace(m_path, pagesPdf(3)));
}

void TestDocumentViewAutoRefresh::changesReloadOnce()
{
    DocumentView view;
    QVERIFY(view.open(m_path));
    SignalLog log(&view, DocumentView::staticMetaObject);

    QVERIFY(rewriteInPieces(m_path, pagesPdf(5)));
    QTRY_COMPARE(log.count(QStringLiteral("documentChanged")), 1);
    QCOMPARE(view.numberOfPages(), 5);
    QTest::qWait(3 * autoRefreshTimeout);
    QCOMPARE(log.count(QStringLiteral("documentChanged")), 1);
    QCOMPARE(log.count(QStringLiteral("documentModified")), 0);

    // The reload watches the new file that a save puts in place of the old one.
    QVERIFY(replace(m_path, pagesPdf(2)));
    QTRY_COMPARE(log.count(QStringLiteral("documentChanged")), 2);
    QCOMPARE(view.numberOfPages(), 2);
    QVERIFY(rewriteInPieces(m_path, pagesPdf(4)));
    QTRY_COMPARE(log.count(QStringLiteral("documentChanged")), 3);
    QCOMPARE(view.numberOfPages(), 4);
}

void TestDocumentViewAutoRefresh::deletedFileMarksModified()
{
    DocumentView view;
    QVERIFY(view.open(m_path));
    SignalLog log(&view, DocumentView::staticMetaObject);

    QVERIFY(QFile::remove(m_path));
    QTRY_COMPARE(log.entries(), QStringList {QStringLiteral("documentModified()")});
    QTest::qWait(3 * autoRefreshTimeout);
    QCOMPARE(log.entries(), QStringList {QStringLiteral("documentModified()")});
    QCOMPARE(view.numberOfPages(), 3);
    QCOMPARE(view.thumbnailItems().size(), 3);
}

ZELMORA_TEST_MAIN(TestDocumentViewAutoRefresh)

#include "tst_documentviewautorefresh.moc"
