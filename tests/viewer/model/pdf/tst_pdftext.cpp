/*
 * Checks the text side of PDF pages built with PdfBuilder: text from the text boxes inside a
 * rectangle, Poppler's text of a rectangle, one box per character, search with case and whole-word
 * options, characters beyond the Basic Multilingual Plane, and the text box cache keyed by page
 * address. initTestCase writes four pages, a line with a word list, two columns, an empty page and
 * a Unicode line, and keeps them open for the other tests. band and unicodeBand turn character
 * indexes into rectangles from the builder's own width measures. The cache tests open new pages,
 * so each starts with no cache entry for its address.
 */
#include "tests/support/pdfbuilder.h"
#include "tests/support/testenvironment.h"
#include "viewer/model/document.h"
#include "viewer/model/page.h"
#include "viewer/model/pdf/pdfdocumentfactory.h"
#include "viewer/model/pdf/pdfpage.h"
#include "viewer/model/pdf/textboxcache.h"

#include <memory>

#include <poppler-qt6.h>

using namespace zelmora;

class TestPdfText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void textFromTextBoxes_data();
    void textFromTextBoxes();
    void textOfAColumn();

    void charactersOfAPage();
    void charactersOfAnEmptyPage();

    void popplerBoxesUnicodeTextByCodePoint();
    void charactersBeyondTheBasicPlane();
    void textFromTextBoxesBeyondTheBasicPlane_data();
    void textFromTextBoxesBeyondTheBasicPlane();

    void search_data();
    void search();
    void searchFindsTheWordWhereItIs();

    void smallPageIsCached();
    void destroyedPageLeavesTheCache();
    void pageOfManyWordsIsNeverCached();

private:
    QTemporaryDir m_directory;
    std::unique_ptr<Model::Document> m_document;
    std::unique_ptr<Model::Page> m_words;
    std::unique_ptr<Model::Page> m_columns;
    std::unique_ptr<Model::Page> m_empty;
    std::unique_ptr<Model::Page> m_unicode;
};

namespace {

// Size in points of the text on the words page and of the Unicode line.
constexpr qreal fontSize = 20;
// The text's baseline point: bands reach from 0.5 to 0.3 font sizes above it, y 90 to 94 here.
const QPointF origin {72, 100};
const QString line = QStringLiteral("Hello World");

// A line whose words hold a character beyond the Basic Multilingual Plane (U+1D45B, a surrogate
// pair), then plain ASCII, set at `origin` on a page of its own: its characters as the page must
// list them, the gaps included.
const QStringList unicodeCharacters {QStringLiteral("𝑛"), QStringLiteral("→"), QStringLiteral("∞"),
                                     QStringLiteral(" "), QStringLiteral("x"), QStringLiteral("𝑛"),
                                     QStringLiteral("y"), QStringLiteral(" "), QStringLiteral("p"),
                                     QStringLiteral("l"), QStringLiteral("a"), QStringLiteral("i"),
                                     QStringLiteral("n")};
// The same characters as one string, written on page 3 and expected whole from that page.
const QString unicodeLine = unicodeCharacters.join(QString());

const QStringList leftColumn {QStringLiteral("left one"), QStringLiteral("left two")};
const QStringList rightColumn {QStringLiteral("right one"), QStringLiteral("right two")};

// A band through the middle of the glyphs of `line`, from the middle of its character `first` to
// the middle of its character `last`.
QRectF band(int first, int last)
{
    const auto middle = [](int index) {
        // Left edge of the character plus half its width; for index 1 that is 72 plus the width of
        // "H" plus half that of "e".
        return origin.x() + Test::PdfBuilder::textWidth(line.left(index), fontSize)
            + Test::PdfBuilder::textWidth(line.mid(index, 1), fontSize) / 2;
    };
    return QRectF(QPointF(middle(first), origin.y() - 0.5 * fontSize),
                  QPointF(middle(last), origin.y() - 0.3 * fontSize));
}

// Where the character `index` of `unicodeCharacters` starts.
qreal unicodeLeft(int index)
{
    // Widths of all preceding characters added to the line's start.
    return origin.x()
        + Test::PdfBuilder::unicodeTextWidth(unicodeCharacters.mid(0, index).join(QString()),
                                             fontSize);
}

// As band(), over the characters of `unicodeCharacters`.
QRectF unicodeBand(int first, int last)
{
    const auto middle = [](int index) {
        return unicodeLeft(index)
            + Test::PdfBuilder::unicodeTextWidth(unicodeCharacters.at(index), fontSize) / 2;
    };
    return QRectF(QPointF(middle(first), origin.y() - 0.5 * fontSize),
                  QPointF(middle(last), origin.y() - 0.3 * fontSize));
}

// Only the address is used: it is the cache's key, even after its page is gone.
bool isCached(const Model::PdfPage* page)
{
    Model::TextBoxList boxes;
    // lookup fills the list when the page is cached; only its result is used.
    return Model::textBoxCache().lookup(page, boxes);
}

bool isCached(const Model::Page& page)
{
    return isCached(dynamic_cast<const Model::PdfPage*>(&page));
}

} // namespace

void TestPdfText::initTestCase()
{
    QVERIFY(m_directory.isValid());

    Test::PdfBuilder builder;
    // Page 0 holds the line and, at y 300, the word list that search counts in.
    const int words = builder.addPage();
    builder.addText(words, origin, fontSize, line);
    builder.addText(words, {72, 300}, fontSize, QStringLiteral("cat concatenate Cat scatter cat"));
    const int columns = builder.addPage();
    builder.addLines(columns, {72, 100}, 12, leftColumn);
    builder.addLines(columns, {320, 100}, 12, rightColumn);
    // Page 2 stays empty.
    builder.addPage();
    // Page 3 holds the Unicode line.
    builder.addUnicodeText(builder.addPage(), origin, fontSize, unicodeLine);

    m_document.reset(PdfDocumentFactory::instance()->loadDocument(
        builder.saveIn(m_directory.path(), QStringLiteral("text.pdf"))));
    QVERIFY(m_document != nullptr);
    m_words.reset(m_document->page(0));
    m_columns.reset(m_document->page(1));
    m_empty.reset(m_document->page(2));
    m_unicode.reset(m_document->page(3));
}

void TestPdfText::textFromTextBoxes_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<QString>("text");

    QTest::newRow("inside one word") << band(1, 3) << QStringLiteral("ell");
    // band(4, 4) has no width, so it is widened by a point each side to touch the "o".
    QTest::newRow("one character") << band(4, 4).adjusted(-1, 0, 1, 0) << QStringLiteral("o");
    QTest::newRow("end of a word followed by a space") << band(3, 4) << QStringLiteral("lo");
    QTest::newRow("across the gap") << band(3, 7) << QStringLiteral("lo Wo");
    QTest::newRow("the whole line") << band(0, 10) << line;
    // The end of a line parts its last word from the next line's first.
    QTest::newRow("two lines") << QRectF(0, 0, 612, 400)
                               << line + QStringLiteral(" cat concatenate Cat scatter cat");
    // Moved 60 points up, the band lies wholly above the glyphs.
    QTest::newRow("above the line") << band(0, 10).translated(0, -3 * fontSize) << QString();
    // A rectangle without width selects nothing even where glyphs are.
    QTest::newRow("empty rectangle") << QRectF(band(0, 10).topLeft(), QSizeF(0, 10)) << QString();
}

void TestPdfText::textFromTextBoxes()
{
    QFETCH(QRectF, rect);
    QFETCH(QString, text);

    QCOMPARE(m_words->textFromTextBoxes(rect), text);
}

// Poppler's text of a rectangle keeps to it, in points from the top-left corner.
void TestPdfText::textOfAColumn()
{
    // The left column starts at x 72, inside x 60 to 260; lines of a column are joined by one
    // space.
    QCOMPARE(m_columns->text(QRectF(60, 80, 200, 60)), leftColumn.join(QLatin1Char(' ')));
    QCOMPARE(m_columns->text(QRectF(310, 80, 200, 60)), rightColumn.join(QLatin1Char(' ')));
    // An 8-point-high strip from y 90 to 98 reaches only the first line of the column.
    QCOMPARE(m_columns->textFromTextBoxes(QRectF(310, 90, 200, 8)), rightColumn.first());
    QCOMPARE(m_columns->textFromTextBoxes(QRectF(310, 80, 200, 60)),
             rightColumn.join(QLatin1Char(' ')));
    // A null rectangle gives the whole page's text, its two lines joined by a space.
    QCOMPARE(m_words->text(QRectF()), line + QStringLiteral(" cat concatenate Cat scatter cat"));
}

void TestPdfText::charactersOfAPage()
{
    const QList<Model::TextCharacter> characters = m_columns->characters();

    QString text;
    for (const Model::TextCharacter& character : characters) {
        text += character.text;
        // On this ASCII page each character is a single UTF-16 unit.
        QCOMPARE(character.text.size(), 1);
        if (character.text == QLatin1String(" ")) {
            // Spaces carry no rectangle, and their rect stays null.
            QVERIFY(!character.hasRect);
            QVERIFY(character.rect.isNull());
        } else {
            QVERIFY(character.hasRect);
            QVERIFY(character.rect.isValid());
            // Every glyph box lies within the 612 by 792 point page.
            QVERIFY(QRectF(0, 0, 612, 792).contains(character.rect));
        }
    }
    // Poppler marks no space after the last word of a line, so the gaps are those inside lines.
    const QStringList lines = leftColumn + rightColumn;
    // Letters plus spaces inside lines, so it equals the lines' length with no separator between
    // them.
    QCOMPARE(text.size(), lines.join(QString()).size());
    for (const QString& line : lines) {
        for (const QString& word : line.split(QLatin1Char(' '))) {
            QVERIFY2(text.contains(word), qPrintable(word));
        }
    }

    // The first five characters of the page are those of "Hello".
    const QList<Model::TextCharacter> hello = m_words->characters().mid(0, 5);
    QCOMPARE(hello.size(), 5);
    for (int index = 0; index < hello.size(); ++index) {
        QCOMPARE(hello.at(index).text, line.mid(index, 1));
        const qreal left = origin.x() + Test::PdfBuilder::textWidth(line.left(index), fontSize);
        // Each box starts where the builder's widths put the character, within half a point.
        QVERIFY2(qAbs(hello.at(index).rect.left() - left) < 0.5,
                 qPrintable(QString::number(hello.at(index).rect.left())));
        // Each box covers the whole band from y 90 to 94.
        QVERIFY(hello.at(index).rect.top() < origin.y() - 0.5 * fontSize);
        QVERIFY(hello.at(index).rect.bottom() > origin.y() - 0.3 * fontSize);
    }
}

void TestPdfText::charactersOfAnEmptyPage()
{
    QVERIFY(m_empty->characters().isEmpty());
    QVERIFY(m_empty->textFromTextBoxes(QRectF(0, 0, 612, 792)).isEmpty());
    // An empty page gives no characters, no text and no search hits.
    QVERIFY(m_empty->search(QStringLiteral("a"), false, false).isEmpty());
}

// The fixture itself: Poppler reads the line as its words, with one box per code point where the
// builder's widths put it, so a surrogate pair has fewer boxes than UTF-16 units.
void TestPdfText::popplerBoxesUnicodeTextByCodePoint()
{
    const std::unique_ptr<Poppler::Document> document
        = Poppler::Document::load(m_directory.filePath(QStringLiteral("text.pdf")));
    QVERIFY(document != nullptr);
    const std::unique_ptr<Poppler::Page> page = document->page(3);
    QVERIFY(page != nullptr);

    QStringList words;
    int index = 0;
    for (const std::unique_ptr<Poppler::TextBox>& word : page->textList()) {
        words.append(word->text());
        // toUcs4 counts code points: "𝑛→∞" is four UTF-16 units but three code points.
        const int codePoints = int(word->text().toUcs4().size());
        for (int box = 0; box < codePoints; ++box, ++index) {
            const QRectF rect = word->charBoundingBox(box);
            QVERIFY2(qAbs(rect.left() - unicodeLeft(index)) < 0.5,
                     qPrintable(QStringLiteral("%1 at %2").arg(index).arg(rect.left())));
            QVERIFY(
                qAbs(rect.width()
                     - Test::PdfBuilder::unicodeTextWidth(unicodeCharacters.at(index), fontSize))
                < 0.5);
        }
        // The box past the last code point is null, so boxes go by code point and not by UTF-16
        // unit.
        QVERIFY(word->charBoundingBox(codePoints).isNull());
        // Skips the space that parts words in unicodeCharacters but has no box of its own.
        ++index;
    }
    QCOMPARE(words, unicodeLine.split(QLatin1Char(' ')));
}

// A surrogate pair is one character with one box, and every later box stays with its character.
void TestPdfText::charactersBeyondTheBasicPlane()
{
    const QList<Model::TextCharacter> characters = m_unicode->characters();

    QStringList texts;
    for (const Model::TextCharacter& character : characters) {
        texts.append(character.text);
    }
    // The pair stays one entry of two UTF-16 units, not two halves.
    QCOMPARE(texts, unicodeCharacters);

    for (int index = 0; index < int(characters.size()); ++index) {
        const Model::TextCharacter& character = characters.at(index);
        if (character.text == QLatin1String(" ")) {
            QVERIFY(!character.hasRect);
            continue;
        }
        QVERIFY(character.hasRect);
        QVERIFY2(!character.rect.isNull(), qPrintable(character.text));
        // Each box starts at its own character, so the pair's second unit shifts no later box.
        QVERIFY2(qAbs(character.rect.left() - unicodeLeft(index)) < 0.5,
                 qPrintable(QStringLiteral("%1 at %2").arg(index).arg(character.rect.left())));
        QVERIFY(character.rect.top() < origin.y() - 0.5 * fontSize);
        QVERIFY(character.rect.bottom() > origin.y() - 0.3 * fontSize);
    }
}

void TestPdfText::textFromTextBoxesBeyondTheBasicPlane_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<QString>("text");

    QTest::newRow("a pair alone") << unicodeBand(0, 0).adjusted(-1, 0, 1, 0) << QStringLiteral("𝑛");
    QTest::newRow("a pair and the next character") << unicodeBand(0, 1) << QStringLiteral("𝑛→");
    QTest::newRow("after a pair inside a word")
        << unicodeBand(6, 6).adjusted(-1, 0, 1, 0) << QStringLiteral("y");
    // From the middle of "∞" to the middle of the second "𝑛", taking the space and the "x"
    // between.
    QTest::newRow("across the gap into a pair") << unicodeBand(2, 5) << QStringLiteral("∞ x𝑛");
    QTest::newRow("the whole page") << QRectF(0, 0, 612, 792) << unicodeLine;
}

void TestPdfText::textFromTextBoxesBeyondTheBasicPlane()
{
    QFETCH(QRectF, rect);
    QFETCH(QString, text);

    QCOMPARE(m_unicode->textFromTextBoxes(rect), text);
}

void TestPdfText::search_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWords");
    QTest::addColumn<int>("matches");

    QTest::newRow("absent") << QStringLiteral("zebra") << false << false << 0;
    QTest::newRow("empty") << QString() << false << false << 0;
    QTest::newRow("ignoring case") << QStringLiteral("hello") << false << false << 1;
    QTest::newRow("matching case, other case") << QStringLiteral("hello") << true << false << 0;
    QTest::newRow("matching case, same case") << QStringLiteral("Hello") << true << false << 1;
    // "cat" occurs in cat, concatenate, Cat, scatter and cat: 5 ignoring case.
    QTest::newRow("inside words") << QStringLiteral("cat") << false << false << 5;
    // Only cat, Cat and cat stand as words: 3.
    QTest::newRow("whole words") << QStringLiteral("cat") << false << true << 3;
    // Matching case drops "Cat", leaving 2.
    QTest::newRow("whole words, matching case") << QStringLiteral("cat") << true << true << 2;
    // Matches across the space between "Hello" and "World".
    QTest::newRow("across a space") << QStringLiteral("o w") << false << false << 1;
}

void TestPdfText::search()
{
    QFETCH(QString, text);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWords);
    QFETCH(int, matches);

    QCOMPARE(m_words->search(text, matchCase, wholeWords).size(), matches);
}

void TestPdfText::searchFindsTheWordWhereItIs()
{
    const QList<QRectF> results = m_words->search(QStringLiteral("world"), false, false);
    QCOMPARE(results.size(), 1);

    // The hit starts after "Hello " and ends at the end of the line.
    const qreal left = origin.x() + Test::PdfBuilder::textWidth(QStringLiteral("Hello "), fontSize);
    const qreal right = origin.x() + Test::PdfBuilder::textWidth(line, fontSize);
    QVERIFY2(qAbs(results.first().left() - left) < 0.5,
             qPrintable(QString::number(results.first().left())));
    QVERIFY2(qAbs(results.first().right() - right) < 0.5,
             qPrintable(QString::number(results.first().right())));
    QVERIFY(results.first().contains(band(6, 10)));
}

void TestPdfText::smallPageIsCached()
{
    // A new page object, not m_words, so its address has no cache entry yet.
    const std::unique_ptr<Model::Page> page(m_document->page(0));
    QVERIFY(!isCached(*page));
    // Reading text from the boxes stores them in the cache.
    QCOMPARE(page->textFromTextBoxes(band(0, 4)), QStringLiteral("Hello"));
    QVERIFY(isCached(*page));
    // Boxes from the cache give as many characters as the page read before.
    QCOMPARE(page->characters().size(), m_words->characters().size());
}

// The cache is keyed by address: a later page at the same address must not find these boxes.
void TestPdfText::destroyedPageLeavesTheCache()
{
    std::unique_ptr<Model::Page> page(m_document->page(0));
    QVERIFY(!page->characters().isEmpty());
    // The address is kept to query the cache once the page is gone.
    const auto* address = dynamic_cast<const Model::PdfPage*>(page.get());
    QVERIFY(isCached(address));

    page.reset();
    // Destroying the page drops its entry, so a later page at the same address cannot read these
    // boxes.
    QVERIFY(!isCached(address));
}

void TestPdfText::pageOfManyWordsIsNeverCached()
{
    // 42 lines of 100 words make 4200 four-digit words, 16800 letters.
    constexpr int lines = 42;
    constexpr int wordsPerLine = 100;
    constexpr qreal size = 4;

    Test::PdfBuilder builder;
    const int index = builder.addPage(QSizeF(1100, 300));
    for (int row = 0; row < lines; ++row) {
        QStringList words;
        for (int column = 0; column < wordsPerLine; ++column) {
            words.append(
                QStringLiteral("%1").arg(row * wordsPerLine + column, 4, 10, QLatin1Char('0')));
        }
        // Lines go 6 points apart from y 20.
        builder.addText(index, {20, 20 + 6.0 * row}, size, words.join(QLatin1Char(' ')));
    }
    const std::unique_ptr<Model::Document> document(PdfDocumentFactory::instance()->loadDocument(
        builder.saveIn(m_directory.path(), QStringLiteral("many-words.pdf"))));
    QVERIFY(document != nullptr);
    const std::unique_ptr<Model::Page> page(document->page(0));

    // One word step, assuming every digit has the same width as "0".
    const qreal wordWidth = Test::PdfBuilder::textWidth(QStringLiteral("0000 "), size);
    const auto wordRect = [&](int row, int column) {
        // A 6 by 0.8 point strip from 1 point into the word, 2 to 1.2 points above its baseline: y
        // 18 to 18.8 on row 0.
        return QRectF(20 + wordWidth * column + 1, 20 + 6.0 * row - 0.5 * size, 1.5 * size,
                      0.2 * size);
    };

    QCOMPARE(page->textFromTextBoxes(wordRect(0, 0)), QStringLiteral("0000"));
    // Reading text from this page's boxes leaves no cache entry, unlike the small page.
    QVERIFY(!isCached(*page));
    QCOMPARE(page->textFromTextBoxes(wordRect(41, 99)), QStringLiteral("4199"));
    QCOMPARE(page->textFromTextBoxes(wordRect(17, 3)), QStringLiteral("1703"));
    QVERIFY(!isCached(*page));

    const QList<Model::TextCharacter> characters = page->characters();
    QVERIFY(!isCached(*page));
    int letters = 0;
    for (const Model::TextCharacter& character : characters) {
        letters += character.hasRect ? 1 : 0;
    }
    // 4 * 42 * 100 = 16800 characters carry a box, one per digit.
    QCOMPARE(letters, 4 * lines * wordsPerLine);
    // At least 99 spaces per line as well: 16800 + 4158 = 20958.
    QVERIFY(characters.size() >= 4 * lines * wordsPerLine + (wordsPerLine - 1) * lines);
    QCOMPARE(characters.first().text, QStringLiteral("0"));
}

ZELMORA_TEST_MAIN(TestPdfText)

#include "tst_pdftext.moc"
