/*
 * Opens PDF files through the document factory and checks what the document model reports for
 * unreadable files and for password-locked ones. Unreadable input must give null, and locked
 * fixtures, in two encryption strengths and several password encodings, must show no pages until
 * the right password is given. As the tests show, Model::Document::unlock returns true while the
 * document stays locked and false once it opens. The last tests check that render hints and the
 * paper colour chosen before unlocking still apply to pages rendered after it.
 */
#include "tests/support/pdfbuilder.h"
#include "tests/support/testenvironment.h"
#include "viewer/model/document.h"
#include "viewer/model/page.h"
#include "viewer/model/pdf/pdfdocumentfactory.h"

#include <memory>

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>

using namespace zelmora;

class TestPdfOpening : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void unreadableFilesGiveNull_data();
    void unreadableFilesGiveNull();

    void lockedDocumentHasNoPages_data();
    void lockedDocumentHasNoPages();
    void wrongPasswordKeepsItLocked_data();
    void wrongPasswordKeepsItLocked();
    void rightPasswordUnlocks_data();
    void rightPasswordUnlocks();
    void lockedDocumentAnswersWithoutCrashing();
    void unlockingKeepsTheRenderHints_data();
    void unlockingKeepsTheRenderHints();
    void unlockingKeepsThePaperColour();

private:
    QTemporaryDir m_directory;
};

namespace {

// Takes ownership of the factory's raw result, so a null return stays null and a loaded document
// is freed when the test ends.
std::unique_ptr<Model::Document> load(const QString& path)
{
    return std::unique_ptr<Model::Document>(PdfDocumentFactory::instance()->loadDocument(path));
}

QString fixture(const char* name)
{
    return QStringLiteral(ZELMORA_TEST_DATA_DIR "/") + QLatin1String(name);
}

// Shared by three tests so each checks the same four locked files, each paired with the password
// that opens it; the Latin-1 and Cyrillic passwords reach beyond ASCII.
void addLockedFixtures()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("password");

    QTest::newRow("AES-128, ASCII")
        << fixture("locked-aes128-ascii.pdf") << QStringLiteral("secret");
    QTest::newRow("AES-128, Latin-1")
        << fixture("locked-aes128-latin1.pdf") << QStringLiteral("Gr\u00fc\u00dfe");
    QTest::newRow("AES-256, Latin-1")
        << fixture("locked-aes256-latin1.pdf") << QStringLiteral("Gr\u00fc\u00dfe");
    QTest::newRow("AES-256, beyond Latin-1")
        << fixture("locked-aes256-cyrillic.pdf")
        << QStringLiteral("\u043f\u0430\u0440\u043e\u043b\u044c");
}

// Antialiasing shows as grey pixels along the glyph edges of black text on white.
int greyPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int grey = qGray(image.pixel(x, y));
            // Only greys strictly between 16 and 240 count, so near-black text cores and
            // near-white paper are left out.
            count += grey > 16 && grey < 240 ? 1 : 0;
        }
    }
    return count;
}

} // namespace

void TestPdfOpening::initTestCase()
{
    QVERIFY(m_directory.isValid());
}

void TestPdfOpening::unreadableFilesGiveNull_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("contents");

    // A valid one-page PDF whose first 20 and first 120 bytes make two cut-short files.
    Test::PdfBuilder builder;
    builder.addText(builder.addPage(), {72, 72}, 12, QStringLiteral("Cut short"));
    const QByteArray pdf = builder.toPdf();

    // 4096 bytes filled as 1024 random 32-bit words; the fixed seed gives the same bytes on every
    // run.
    QByteArray noise(4096, Qt::Uninitialized);
    QRandomGenerator generator(20261214);
    generator.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);

    // A null QByteArray means no file is written, whereas the empty but non-null array of the
    // "empty file" row writes a file of zero bytes.
    QTest::newRow("missing file") << QStringLiteral("missing.pdf") << QByteArray();
    QTest::newRow("folder") << QStringLiteral("folder.pdf") << QByteArray();
    QTest::newRow("empty file") << QStringLiteral("empty.pdf") << QByteArray("");
    QTest::newRow("only the header") << QStringLiteral("header.pdf") << pdf.left(20);
    QTest::newRow("cut in the page tree") << QStringLiteral("truncated.pdf") << pdf.left(120);
    QTest::newRow("random bytes") << QStringLiteral("random.pdf") << noise;
}

void TestPdfOpening::unreadableFilesGiveNull()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, contents);

    const QString path = m_directory.filePath(name);
    if (name == QLatin1String("folder.pdf")) {
        // A directory named like a PDF, which the factory must refuse.
        QVERIFY(QDir(m_directory.path()).mkpath(name));
    } else if (!contents.isNull()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(contents), contents.size());
    }

    QVERIFY(load(path) == nullptr);
}

void TestPdfOpening::lockedDocumentHasNoPages_data()
{
    addLockedFixtures();
}

void TestPdfOpening::lockedDocumentHasNoPages()
{
    QFETCH(QString, path);

    const std::unique_ptr<Model::Document> document = load(path);
    QVERIFY(document != nullptr);
    QVERIFY(document->isLocked());
    QCOMPARE(document->numberOfPages(), 0);
    // page(0) of a locked document gives null; wrapping it frees any page that does come back.
    QVERIFY(std::unique_ptr<Model::Page>(document->page(0)) == nullptr);
}

void TestPdfOpening::wrongPasswordKeepsItLocked_data()
{
    addLockedFixtures();
}

void TestPdfOpening::wrongPasswordKeepsItLocked()
{
    QFETCH(QString, path);
    QFETCH(QString, password);

    const std::unique_ptr<Model::Document> document = load(path);
    QVERIFY(document != nullptr);
    // Each wrong password, empty, changed in case or with a letter added, returns true, meaning
    // still locked.
    QVERIFY(document->unlock(QString()));
    QVERIFY(document->unlock(password.toUpper()));
    QVERIFY(document->unlock(password + QLatin1Char('x')));
    QVERIFY(document->isLocked());
    QCOMPARE(document->numberOfPages(), 0);
}

void TestPdfOpening::rightPasswordUnlocks_data()
{
    addLockedFixtures();
}

void TestPdfOpening::rightPasswordUnlocks()
{
    QFETCH(QString, path);
    QFETCH(QString, password);

    const std::unique_ptr<Model::Document> document = load(path);
    QVERIFY(document != nullptr);
    // False from unlock means the document opened; each fixture then holds one page with the text
    // checked below.
    QVERIFY(!document->unlock(password));
    QVERIFY(!document->isLocked());
    QCOMPARE(document->numberOfPages(), 1);

    const std::unique_ptr<Model::Page> page(document->page(0));
    QVERIFY(page != nullptr);
    QCOMPARE(page->text(QRectF()), QStringLiteral("Unlocked text"));

    const Model::Properties properties = document->properties();
    QVERIFY(properties.contains({QStringLiteral("Encrypted"), QStringLiteral("Yes")}));
}

// Poppler dereferences its unopened catalogue for the version, the outline, the fonts and the
// page layout of a locked document.
void TestPdfOpening::lockedDocumentAnswersWithoutCrashing()
{
    const std::unique_ptr<Model::Document> document = load(fixture("locked-aes128-ascii.pdf"));
    QVERIFY(document != nullptr);

    // Every query on the locked document answers with an empty or false result.
    QVERIFY(document->outline().isEmpty());
    QVERIFY(document->properties().isEmpty());

    const std::unique_ptr<QAbstractItemModel> fonts(document->fonts());
    QCOMPARE(fonts->rowCount(), 0);

    QVERIFY(!document->prefersContinuousMode());
    QVERIFY(!document->prefersSinglePageLayout());
    QVERIFY(!document->prefersTwoPagesLayout());
    QVERIFY(!document->prefersTwoPagesWithCoverPageLayout());
    QVERIFY(!document->prefersRightToLeftMode());

    document->setPaperColor(Qt::yellow);
    const QString copy = m_directory.filePath(QStringLiteral("locked-copy.pdf"));
    // Saving a locked document fails with the second argument false and true alike.
    QVERIFY(!document->save(copy, false));
    QVERIFY(!document->save(copy, true));

    // After all those calls the document still unlocks and then shows its one page.
    QVERIFY(!document->unlock(QStringLiteral("secret")));
    QCOMPARE(document->numberOfPages(), 1);
}

void TestPdfOpening::unlockingKeepsTheRenderHints_data()
{
    QTest::addColumn<QStringList>("passwords");
    QTest::addColumn<bool>("antialiasing");

    const QStringList rightAtOnce {QStringLiteral("secret")};
    const QStringList wrongFirst {QStringLiteral("wrong"), QStringLiteral("secret")};
    QTest::newRow("antialiased, right at once") << rightAtOnce << true;
    QTest::newRow("antialiased, wrong first") << wrongFirst << true;
    QTest::newRow("plain, right at once") << rightAtOnce << false;
    QTest::newRow("plain, wrong first") << wrongFirst << false;
}

// Poppler's unlock replaces its document, whose render hints start out cleared.
void TestPdfOpening::unlockingKeepsTheRenderHints()
{
    QFETCH(QStringList, passwords);
    QFETCH(bool, antialiasing);

    // Hints come from an INI file in the temporary directory, so no user settings play a part.
    QSettings settings(m_directory.filePath(QStringLiteral("hints.ini")), QSettings::IniFormat);
    settings.setValue(QStringLiteral("antialiasing"), antialiasing);
    settings.setValue(QStringLiteral("textAntialiasing"), antialiasing);

    const std::unique_ptr<Model::Document> document(
        loadPdfDocument(fixture("locked-aes128-ascii.pdf"), settings));
    QVERIFY(document != nullptr);
    for (const QString& password : passwords) {
        // Every password but the last is wrong, so unlock reports still locked for those and
        // opened for the last.
        QCOMPARE(document->unlock(password), password != passwords.last());
    }

    const std::unique_ptr<Model::Page> page(document->page(0));
    // Renders a 400 by 100 pixel region at 144 dpi; with antialiasing more than 50 of its pixels
    // must be grey, without it at most 50.
    const QImage image = page->render(144, 144, Rotation0, QRect(120, 130, 400, 100));
    QVERIFY(!image.isNull());
    QCOMPARE(greyPixels(image) > 50, antialiasing);
}

// The colour set while the document was locked reaches the first render after unlocking, which
// comes from the instance that was unlocked.
void TestPdfOpening::unlockingKeepsThePaperColour()
{
    const QColor paper(255, 240, 200);
    const std::unique_ptr<Model::Document> document = load(fixture("locked-aes128-ascii.pdf"));
    QVERIFY(document != nullptr);
    document->setPaperColor(paper);
    QVERIFY(!document->unlock(QStringLiteral("secret")));

    const std::unique_ptr<Model::Page> page(document->page(0));
    // A 10 by 10 pixel corner at 72 dpi is enough to sample the paper at pixel (2, 2).
    const QImage image = page->render(72, 72, Rotation0, QRect(0, 0, 10, 10));
    QVERIFY(!image.isNull());
    QCOMPARE(image.pixelColor(2, 2), paper);
}

ZELMORA_TEST_MAIN(TestPdfOpening)

#include "tst_pdfopening.moc"
