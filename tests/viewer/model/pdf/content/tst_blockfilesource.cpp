#include "tests/support/testenvironment.h"
#include "viewer/model/pdf/content/blockfilesource.h"

#include <memory>
#include <stdexcept>

#include <QFile>
#include <QTemporaryDir>
#include <qpdf/QPDF.hh>

using namespace zelmora;
using Model::BlockFileSource;

namespace {

// Lines of numbered text, so that every byte's place can be told from its value.
QByteArray numberedLines(qsizetype size)
{
    QByteArray data;
    for (int line = 0; data.size() < size; ++line) {
        data += QByteArray::number(line).rightJustified(9, '0') + '\n';
    }
    data.truncate(size);
    return data;
}

// A file in `directory` holding `data`; empty when it could not be written.
QString writtenFile(const QTemporaryDir& directory, const QByteArray& data)
{
    const QString path = directory.filePath(QStringLiteral("lines.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
        return {};
    }
    return path;
}

} // namespace

class TestBlockFileSource : public QObject
{
    Q_OBJECT

private slots:
    void readsAcrossBlocks();
    void readsOfAFileCutShortFail_data();
    void readsOfAFileCutShortFail();
    void qpdfGivesUpOnAFileCutWhileItReads();
};

// Pieces that straddle the blocks it keeps, and lines found from any place, come back as the file
// holds them.
void TestBlockFileSource::readsAcrossBlocks()
{
    QTemporaryDir directory;
    const QByteArray data = numberedLines(300 * 1024);
    const QString path = writtenFile(directory, data);
    QVERIFY(!path.isEmpty());

    BlockFileSource source(path);
    QVERIFY(source.isOpen());
    for (const qint64 offset : {qint64(0), qint64(64 * 1024 - 3), qint64(200 * 1024 + 7)}) {
        source.seek(offset, SEEK_SET);
        QByteArray piece(70 * 1024, '\0');
        QCOMPARE(source.read(piece.data(), std::size_t(piece.size())), std::size_t(piece.size()));
        QCOMPARE(piece, data.mid(offset, piece.size()));
    }
    source.seek(-5, SEEK_END);
    char tail[16] = {};
    QCOMPARE(source.read(tail, sizeof tail), std::size_t(5));
    QCOMPARE(QByteArray(tail, 5), data.right(5));

    source.seek(64 * 1024 - 2, SEEK_SET);
    const qpdf_offset_t lineEnd = source.findAndSkipNextEOL();
    QCOMPARE(lineEnd, qpdf_offset_t(data.indexOf('\n', 64 * 1024 - 2)));
    QCOMPARE(source.tell(), lineEnd + 1);
}

void TestBlockFileSource::readsOfAFileCutShortFail_data()
{
    QTest::addColumn<qint64>("cutTo");
    QTest::addColumn<qint64>("readFrom");
    QTest::addColumn<bool>("fails");

    QTest::newRow("a block still whole") << qint64(100 * 1024) << qint64(1000) << false;
    QTest::newRow("the block the cut falls in") << qint64(100 * 1024) << qint64(70 * 1024) << true;
    QTest::newRow("a block past the cut") << qint64(100 * 1024) << qint64(150 * 1024) << true;
    QTest::newRow("bytes still there, in a block cut short")
        << qint64(1601) << qint64(1000) << true;
}

// A file cut short after it was opened, as one being written over while qpdf reads it: what lies
// in blocks still whole reads as before, and a read or a search for a line's end that reaches a
// block cut short throws, as a failed read does in qpdf's own sources.
void TestBlockFileSource::readsOfAFileCutShortFail()
{
    QFETCH(qint64, cutTo);
    QFETCH(qint64, readFrom);
    QFETCH(bool, fails);

    QTemporaryDir directory;
    const QByteArray data = numberedLines(200 * 1024);
    const QString path = writtenFile(directory, data);
    QVERIFY(!path.isEmpty());

    BlockFileSource source(path);
    QVERIFY(source.isOpen());
    QVERIFY(QFile::resize(path, cutTo));

    source.seek(readFrom, SEEK_SET);
    QByteArray piece(100, '\0');
    if (!fails) {
        QCOMPARE(source.read(piece.data(), std::size_t(piece.size())), std::size_t(piece.size()));
        QCOMPARE(piece, data.mid(readFrom, piece.size()));
        return;
    }
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             source.read(piece.data(), std::size_t(piece.size())));
    source.seek(readFrom, SEEK_SET);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, source.findAndSkipNextEOL());
}

// A PDF file without its cross-reference table, which qpdf rebuilds by reading the file to the
// end it found at the start: cut short meanwhile, the opening fails instead of looking for the
// missing bytes for ever.
void TestBlockFileSource::qpdfGivesUpOnAFileCutWhileItReads()
{
    QByteArray data("%PDF-1.4\n");
    for (int object = 1; data.size() < 300 * 1024; ++object) {
        data += QByteArray::number(object) + " 0 obj\n<< /Filler (" + QByteArray(40, 'x')
            + ") >>\nendobj\n";
    }
    QTemporaryDir directory;
    const QString path = writtenFile(directory, data);
    QVERIFY(!path.isEmpty());

    auto source = std::make_shared<BlockFileSource>(path);
    QVERIFY(source->isOpen());
    QVERIFY(QFile::resize(path, 150 * 1024));
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    QVERIFY_THROWS_EXCEPTION(std::exception, pdf.processInputSource(source));
}

ZELMORA_TEST_MAIN(TestBlockFileSource)
#include "tst_blockfilesource.moc"
