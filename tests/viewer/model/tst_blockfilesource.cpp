#include "tests/support/testenvironment.h"
#include "viewer/model/pdf/blockfilesource.h"

#include <QFile>
#include <QTemporaryDir>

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
    void fileCutShortEndsTheReading_data();
    void fileCutShortEndsTheReading();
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

void TestBlockFileSource::fileCutShortEndsTheReading_data()
{
    QTest::addColumn<qint64>("cutTo");
    QTest::addColumn<qint64>("readFrom");

    // The block read after the cut is kept, and holds fewer bytes than the place asked for.
    QTest::newRow("within a kept block") << qint64(1601) << qint64(1601);
    QTest::newRow("past a kept block") << qint64(1601) << qint64(40 * 1024);
    QTest::newRow("in a block never read") << qint64(100 * 1024) << qint64(150 * 1024);
}

// A file cut short after it was opened, as one being written over while qpdf reads it, reads as a
// shorter file: the bytes that are still there, then nothing, and never a read that does not end.
void TestBlockFileSource::fileCutShortEndsTheReading()
{
    QFETCH(qint64, cutTo);
    QFETCH(qint64, readFrom);

    QTemporaryDir directory;
    const QByteArray data = numberedLines(200 * 1024);
    const QString path = writtenFile(directory, data);
    QVERIFY(!path.isEmpty());

    BlockFileSource source(path);
    QVERIFY(source.isOpen());
    QVERIFY(QFile::resize(path, cutTo));

    source.seek(cutTo - 10, SEEK_SET);
    char tail[20] = {};
    QCOMPARE(source.read(tail, sizeof tail), std::size_t(10));
    QCOMPARE(QByteArray(tail, 10), data.mid(cutTo - 10, 10));

    source.seek(readFrom, SEEK_SET);
    QByteArray piece(1024, '\0');
    QCOMPARE(source.read(piece.data(), std::size_t(piece.size())), std::size_t(0));
    source.seek(readFrom, SEEK_SET);
    QCOMPARE(source.findAndSkipNextEOL(), qpdf_offset_t(readFrom));
}

ZELMORA_TEST_MAIN(TestBlockFileSource)
#include "tst_blockfilesource.moc"
