/*
 * Checks what a DocumentView reports about its document apart from the pages: the rows of its
 * properties model, with file details after the document's own information, the title it shows,
 * and which outline model it builds. The file-size rows need files of exact sizes up to terabytes,
 * so writePadded rewrites a small PDF into a sparse file of the wanted size that still opens.
 * Every model the view hands out gets a QAbstractItemModelTester that reports broken model
 * behaviour as test failures.
 */
#include "tests/support/pdfbuilder.h"
#include "tests/support/testenvironment.h"
#include "viewer/documentview.h"
#include "viewer/fallbackoutlinemodel.h"
#include "viewer/outlinemodel.h"

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace zelmora;
using namespace zelmora::Test;

namespace {

constexpr qint64 kibibyte = 1024;

// Writes the PDF padded to exactly `size` bytes: the padding is a hole (zeros that a sparse file
// does not store) between the last object and the cross-reference table, whose offset is
// rewritten. False when the file system refuses a file of that size.
bool writePadded(const QByteArray& pdf, const QString& path, qint64 size)
{
    // xref is where the xref keyword starts, just after its newline, and start is where the offset
    // number after startxref begins.
    const qsizetype xref = pdf.lastIndexOf("\nxref\n") + 1;
    const QByteArray startKeyword("startxref\n");
    const qsizetype start = pdf.lastIndexOf(startKeyword) + startKeyword.size();
    // Zeros count as white space: a parser that looks one token past the last object would
    // read through all of them, so a token stands before the hole.
    const QByteArray head = pdf.left(xref) + "null\n";
    // table runs from the xref keyword up to the startxref line, without the old offset.
    const QByteArray table = pdf.mid(xref, start - xref);

    // The table's new offset depends on the tail's length, which includes the offset's own digits,
    // so it is recomputed until it stops changing: with a size of 2048 and a 300-byte table, 1748
    // gives a 311-byte tail, then 1737 gives 311 again and stays.
    qint64 offset = size - table.size();
    QByteArray tail;
    for (;;) {
        tail = table + QByteArray::number(offset) + "\n%%EOF\n";
        const qint64 next = size - tail.size();
        if (next == offset) {
            break;
        }
        offset = next;
    }
    // A requested size too small to hold the head after the table has moved cannot be reached.
    if (offset < head.size()) {
        return false;
    }

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(head) != head.size()
        || !file.resize(offset) || !file.seek(offset) || file.write(tail) != tail.size()) {
        file.remove();
        return false;
    }
    return true;
}

QString propertyValue(const QAbstractItemModel* model, const QString& name)
{
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data().toString() == name) {
            return model->index(row, 1).data().toString();
        }
    }
    // The fallback text names the missing property, so a failed comparison shows which row was not
    // found.
    return QStringLiteral("<no property %1>").arg(name);
}

PdfBuilder::Destination pageStart(int page)
{
    // Only the page is set; the other destination fields keep their defaults.
    PdfBuilder::Destination destination;
    destination.page = page;
    return destination;
}

void attachTester(QAbstractItemModel* model)
{
    // The tester is parented to the model, so it checks the model for the model's whole lifetime
    // and is deleted with it.
    new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest,
                                 model);
}

} // namespace

// What the view tells about its document besides the pages: the file properties appended to the
// document's information, the title, and which outline model it builds.
class TestDocumentViewProperties : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void fileProperties();
    void fileSize_data();
    void fileSize();
    void title_data();
    void title();
    void outlineModel();

private:
    QTemporaryDir m_directory;
};

void TestDocumentViewProperties::initTestCase()
{
    QVERIFY(m_directory.isValid());
}

void TestDocumentViewProperties::fileProperties()
{
    PdfBuilder builder;
    builder.addPage();
    builder.addInfo("Author", QStringLiteral("Ada"));
    const QString path = builder.saveIn(m_directory.path(), QStringLiteral("described.pdf"));

    // Opened through a relative path, which the properties show made absolute.
    QVERIFY(QDir(m_directory.path()).mkpath(QStringLiteral("sub")));
    const QString current = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_directory.path()));
    DocumentView view;
    const bool opened = view.open(QStringLiteral("./sub/../described.pdf"));
    // The working directory is restored before the result is checked, so a failed open cannot
    // leave it changed for later tests.
    QVERIFY(QDir::setCurrent(current));
    QVERIFY(opened);

    QAbstractItemModel* model = view.propertiesModel();
    attachTester(model);
    QCOMPARE(model->columnCount(), 2);
    const QStringList fileNames {
        QStringLiteral("File path"),    QStringLiteral("File size"),
        QStringLiteral("File created"), QStringLiteral("File last modified"),
        QStringLiteral("File owner"),   QStringLiteral("File group")};
    // The six file rows come last, after the document's information rows, which is why Author is
    // at row 0.
    const int first = model->rowCount() - int(fileNames.size());
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("Author"));
    QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("Ada"));
    for (int row = 0; row < fileNames.size(); ++row) {
        QCOMPARE(model->index(first + row, 0).data().toString(), fileNames.at(row));
    }

    const QFileInfo info(path);
    QCOMPARE(propertyValue(model, QStringLiteral("File path")), info.absoluteFilePath());
    QCOMPARE(propertyValue(model, QStringLiteral("File size")),
             QStringLiteral("%1 B").arg(info.size()));
    QCOMPARE(propertyValue(model, QStringLiteral("File created")),
             info.birthTime().toString(Qt::TextDate));
    QCOMPARE(propertyValue(model, QStringLiteral("File last modified")),
             info.lastModified().toString(Qt::TextDate));
    QCOMPARE(propertyValue(model, QStringLiteral("File owner")), info.owner());
    QCOMPARE(propertyValue(model, QStringLiteral("File group")), info.group());
}

void TestDocumentViewProperties::fileSize_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("shown");

    // 2048 of a unit is still shown in that unit and 2049 moves to the next one, so 2049 bytes
    // shows as 2 kB and 2049 KiB as 2 MB.
    QTest::newRow("2048 bytes") << qint64(2048) << QStringLiteral("2048 B");
    QTest::newRow("2049 bytes") << qint64(2049) << QStringLiteral("2 kB");
    QTest::newRow("2048 KiB") << 2048 * kibibyte << QStringLiteral("2048 kB");
    QTest::newRow("2049 KiB") << 2049 * kibibyte << QStringLiteral("2 MB");
    QTest::newRow("3 MiB") << 3 * kibibyte * kibibyte << QStringLiteral("3 MB");
    // Gigabytes are the largest unit.
    QTest::newRow("5 TiB") << 5 * kibibyte * kibibyte * kibibyte * kibibyte
                           << QStringLiteral("5120 GB");
}

void TestDocumentViewProperties::fileSize()
{
    QFETCH(qint64, size);
    QFETCH(QString, shown);

    PdfBuilder builder;
    builder.addPage();
    const QString path = m_directory.filePath(QStringLiteral("sized.pdf"));
    // The 5 TiB file relies on a sparse file; a file system that refuses it skips the row instead
    // of failing it.
    if (!writePadded(builder.toPdf(), path, size)) {
        QSKIP("The file system refuses a file of this size.");
    }
    QCOMPARE(QFileInfo(path).size(), size);

    DocumentView view;
    const bool opened = view.open(path);
    // The file is removed right after opening so the large file does not linger; the check that
    // follows relies on the size being taken at open.
    QFile::remove(path);
    QVERIFY(opened);
    QCOMPARE(propertyValue(view.propertiesModel(), QStringLiteral("File size")), shown);
}

void TestDocumentViewProperties::title_data()
{
    QTest::addColumn<bool>("hasTitle");
    QTest::addColumn<QString>("infoTitle");
    QTest::addColumn<QString>("title");

    QTest::newRow("information title")
        << true << QStringLiteral("Annual Report") << QStringLiteral("Annual Report");
    // Without a usable title the view falls back to the file name minus its final suffix, so
    // report.2024.pdf shows as report.2024.
    QTest::newRow("empty title") << true << QString() << QStringLiteral("report.2024");
    QTest::newRow("no title") << false << QString() << QStringLiteral("report.2024");
}

void TestDocumentViewProperties::title()
{
    QFETCH(bool, hasTitle);
    QFETCH(QString, infoTitle);
    QFETCH(QString, title);

    PdfBuilder builder;
    builder.addPage();
    // A Subject whose value is "Title" must not be taken for the title.
    builder.addInfo("Subject", QStringLiteral("Title"));
    if (hasTitle) {
        builder.addInfo("Title", infoTitle);
    }
    DocumentView view;
    QVERIFY(view.open(builder.saveIn(m_directory.path(), QStringLiteral("report.2024.pdf"))));

    QCOMPARE(view.title(), title);
}

void TestDocumentViewProperties::outlineModel()
{
    PdfBuilder builder;
    for (int page = 0; page < 3; ++page) {
        builder.addPage();
    }
    // The plain file is saved before the outline is set, so both files have the same three pages
    // and differ only in the outline.
    const QString plain = builder.saveIn(m_directory.path(), QStringLiteral("plain.pdf"));
    PdfBuilder::OutlineItem chapter {QStringLiteral("Chapter"), pageStart(2), {}, {}};
    chapter.children.append({QStringLiteral("Section"), pageStart(3), {}, {}});
    builder.setOutline({chapter, {QStringLiteral("Index"), pageStart(3), {}, {}}});
    const QString outlined = builder.saveIn(m_directory.path(), QStringLiteral("outlined.pdf"));

    DocumentView view;
    QVERIFY(view.open(plain));
    QVERIFY(qobject_cast<FallbackOutlineModel*>(view.outlineModel()) != nullptr);
    attachTester(view.outlineModel());
    // Without an outline the fallback model lists one row for each of the three pages.
    QCOMPARE(view.outlineModel()->rowCount(), 3);

    QVERIFY(view.open(outlined));
    QAbstractItemModel* model = view.outlineModel();
    QVERIFY(qobject_cast<OutlineModel*>(model) != nullptr);
    attachTester(model);
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("Chapter"));
    QCOMPARE(model->rowCount(model->index(0, 0)), 1);
    QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("Index"));

    // Reopening the plain file swaps the outline model back to the fallback.
    QVERIFY(view.open(plain));
    QVERIFY(qobject_cast<FallbackOutlineModel*>(view.outlineModel()) != nullptr);
}

ZELMORA_TEST_MAIN(TestDocumentViewProperties)

#include "tst_documentviewproperties.moc"
