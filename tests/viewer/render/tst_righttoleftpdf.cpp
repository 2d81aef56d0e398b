#include "tests/support/testenvironment.h"
#include "tests/viewer/render/copiedtext.h"
#include "viewer/model/document.h"
#include "viewer/model/page.h"
#include "viewer/model/pdf/pdfdocumentfactory.h"
#include "viewer/render/pageitem.h"

#include <memory>

#include <QFontDatabase>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextDocument>

using namespace zelmora;

// Hebrew and Arabic laid out right to left by Qt's own text layout and written into a PDF, as a
// word processor writes them: Poppler reads them in their own order, and so must selecting and
// copying them in the viewer.
namespace {

const QString fontFamily = QStringLiteral("DejaVu Sans");

const QStringList lines {
    QStringLiteral("שלום עולם"),
    QStringLiteral("سلام عليكم"),
    QStringLiteral("שלום world 42 טוב"),
};

bool writeRightToLeftPdf(const QString& path)
{
    QPdfWriter writer(path);
    writer.setResolution(72);
    QPainter painter(&writer);
    QTextDocument document;
    document.setDefaultFont(QFont(fontFamily, 14));
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    document.setDefaultTextOption(option);
    document.setTextWidth(400);
    document.setPlainText(lines.join(QLatin1Char('\n')));
    painter.translate(72, 72);
    document.drawContents(&painter);
    return painter.end();
}

// Qt writes Arabic letters as the shapes they take in a word (presentation forms), which read as
// the letters themselves once folded.
QString folded(const QString& text)
{
    return text.normalized(QString::NormalizationForm_KC);
}

// Poppler's text with its direction controls and white space left out.
QString bareLetters(QString text)
{
    text.removeIf([](QChar character) {
        return character.category() == QChar::Other_Format || character.isSpace();
    });
    return folded(text);
}

} // namespace

class TestRightToLeftPdf : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void popplerReadsInReadingOrder();
    void copiesPage();
    void copiesFoundWord_data();
    void copiesFoundWord();

private:
    QTemporaryDir m_directory;
    std::unique_ptr<Model::Document> m_document;
    std::unique_ptr<Model::Page> m_page;
};

void TestRightToLeftPdf::initTestCase()
{
    // scripts/setup installs the font, which has Hebrew and Arabic letters.
    QVERIFY2(QFontDatabase::families().contains(fontFamily), "DejaVu Sans is not installed");
    QVERIFY(m_directory.isValid());
    const QString path = m_directory.filePath(QStringLiteral("right-to-left.pdf"));
    QVERIFY(writeRightToLeftPdf(path));
    m_document.reset(PdfDocumentFactory::instance()->loadDocument(path));
    QVERIFY(m_document != nullptr);
    m_page.reset(m_document->page(0));
    QVERIFY(m_page != nullptr);
}

// The file holds what it should: text in reading order for Poppler.
void TestRightToLeftPdf::popplerReadsInReadingOrder()
{
    QCOMPARE(bareLetters(m_page->text(QRectF())), bareLetters(lines.join(QString())));
}

void TestRightToLeftPdf::copiesPage()
{
    const std::unique_ptr<PageItem> item = Test::itemWithText(m_page.get());
    QVERIFY(item != nullptr);
    QCOMPARE(folded(Test::copiedPage(*item)), lines.join(QLatin1Char('\n')));
}

void TestRightToLeftPdf::copiesFoundWord_data()
{
    QTest::addColumn<QString>("word");

    QTest::newRow("Hebrew") << QStringLiteral("עולם");
    QTest::newRow("Arabic") << QStringLiteral("عليكم");
    QTest::newRow("Arabic with a ligature") << QStringLiteral("سلام");
    QTest::newRow("Latin word and number in Hebrew") << QStringLiteral("world 42");
    QTest::newRow("Hebrew word after a number") << QStringLiteral("טוב");
}

// Searched for, then selected from the start of what was found to its end and copied.
void TestRightToLeftPdf::copiesFoundWord()
{
    QFETCH(QString, word);

    const QList<QRectF> found = m_page->search(word, true, false);
    QCOMPARE(found.size(), 1);
    const std::unique_ptr<PageItem> item = Test::itemWithText(m_page.get());
    QVERIFY(item != nullptr);
    QCOMPARE(folded(Test::copiedAcross(*item, found.first())), word);
}

ZELMORA_TEST_MAIN(TestRightToLeftPdf)
#include "tst_righttoleftpdf.moc"
