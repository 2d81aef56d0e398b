#pragma once

#include <QList>
#include <QMetaType>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace zelmora::Test {

// Makes DjVu documents at test time with djvulibre's command-line tools (cjb2, c44, djvumake,
// djvm, djvmcvt, djvused), run through QProcess on the calling thread, from pages drawn with
// QPainter and saved as PBM or PPM. Every file goes into the folder given at construction.
//
// Each maker returns the path of what it made; when a tool fails it fails the running test with
// the tool's command line and standard error output (QTest::qFail) and returns an empty string,
// so that a caller stops with QVERIFY(!path.isEmpty()).
//
// DjVu coordinates are pixels from the bottom-left corner of the page, y upwards, before the
// page's rotation; point coordinates (pointSize, pointRect) are 1/72 inch from the top-left
// corner, y downwards, also before rotation.
class DjvuFixtures
{
public:
    enum class PageKind {
        // Black and white, encoded by cjb2 as JB2 (an Sjbz chunk).
        Bitonal,
        // Colour, encoded by c44 as IW44 (BG44 chunks).
        Colour,
        // Nothing to draw: an INFO chunk alone, made by djvumake. Its words are not drawn.
        Blank,
        // A compound page made by djvumake: the drawing's mask (JB2) over a colour gradient, its
        // colours (shapes dark red, text blue) an IW44 foreground (FG44) and the gradient an IW44
        // background (BG44) at a third of the page's resolution.
        Compound,
        // A compound page of a mask on white whose shapes are painted in one of two colours by a
        // palette (FGbz): those wholly in the lower half of the page blue, the others dark red.
        TwoColourText,
        // The same painted in one colour, dark green, by a palette of one colour.
        OneColourText,
        // As Compound, but every mark takes the colour of the rainbow at its place across the
        // page: a foreground of far more colours than a palette holds.
        RainbowCompound
    };

    // A word of the hidden text layer, in DjVu coordinates. The word is also drawn in its box.
    struct Word
    {
        QString text;
        int left = 0;
        int bottom = 0;
        int right = 0;
        int top = 0;
    };

    struct Page
    {
        PageKind kind = PageKind::Bitonal;
        QSize pixels;
        int dpi = 300;
        // Quarter turns counter-clockwise, as djvused's set-rotation takes them.
        int rotation = 0;
        // Words on one baseline (equal bottom) share a line of the text layer. No words, no
        // text layer.
        QList<Word> words;

        QSizeF pointSize() const;
        QRectF pointRect(const Word& word) const;
    };

    explicit DjvuFixtures(const QString& folder);

    // Three pages, each with a hidden text layer:
    // 1. bitonal, 1275 x 1650 pixels at 150 dpi (612 x 792 points): "Brisk", "Grüße" (non-ASCII,
    //    two bytes in UTF-8) and "𝑛" (U+1D45B, outside the Basic Multilingual Plane) on one
    //    line, "second" and "baseline" on a line below;
    // 2. colour, 800 x 600 pixels at 100 dpi (576 x 432 points): "colourful";
    // 3. bitonal, 1200 x 900 pixels at 300 dpi (288 x 216 points): "third".
    static QList<Page> mixedPages();
    // Six colour pages of 2000 x 2600 pixels at 300 dpi, slow enough to decode that a cancel
    // right after start always comes while the work runs.
    static QList<Page> heavyPages();

    // A single-page document of one page with shapes and a line of text drawn on it.
    QString bitonalPage(const QString& name, const QSize& pixels, int dpi);
    QString colourPage(const QString& name, const QSize& pixels, int dpi);

    // A document of the pages: a single-page document (FORM:DJVU) for one page, a bundled
    // document (djvm -c, FORM:DJVM) for more. Text layers are set with djvused set-txt, rotations
    // with set-rotation.
    QString document(const QString& name, const QList<Page>& pages);
    // The pages as an indirect document (djvmcvt -i): the returned index file and one file per
    // page, "p0001.djvu" onwards, in a folder of their own called name.
    QString indirectDocument(const QString& name, const QList<Page>& pages);

    // Bad inputs.
    // The first half of the bytes of document(name, pages).
    QString truncated(const QString& name, const QList<Page>& pages);
    // 4096 pseudo-random bytes; with djvuMagic they follow a DjVu file's first 16 bytes
    // ("AT&TFORM", a length that matches the file, "DJVU").
    QString garbage(const QString& name, bool djvuMagic);
    // A valid one-page PDF named as a DjVu document.
    QString renamedPdf(const QString& name);
    // document(name, pages) with every byte of the Sjbz chunk's data of the bitonal page at
    // pageIndex (0-based) overwritten; the chunk structure stays intact, so only decoding that
    // page fails ("JB2 image dimension is zero").
    QString damagedChunk(const QString& name, const QList<Page>& pages, int pageIndex);
    // indirectDocument(name, pages) with the file of the page at pageIndex (0-based) removed.
    QString indirectMissingPage(const QString& name, const QList<Page>& pages, int pageIndex);
    // A file of zero bytes.
    QString empty(const QString& name);

    // Sets the document's outline (djvused set-outline), given as djvused reads it:
    // (bookmarks ("title" "#target" child...) ...).
    bool setOutline(const QString& document, const QByteArray& outline) const;
    // Sets the annotations of page pageNumber (from 1) (djvused set-ant), given as djvused reads
    // them, for example (maparea "#2" "" (rect x y w h)).
    bool setAnnotations(const QString& document, int pageNumber,
                        const QByteArray& annotations) const;
    // Sets the hidden text of page pageNumber (from 1) (djvused set-txt), given as djvused reads
    // it, for zones that words alone do not make: (page 0 0 W H (para x0 y0 x1 y1 "text")).
    bool setHiddenText(const QString& document, int pageNumber, const QByteArray& text) const;

private:
    QString path(const QString& name) const;
    bool run(const QString& program, const QStringList& arguments) const;
    // The page encoded as a single-page document at target, with its text layer and rotation.
    bool encodePage(const Page& page, const QString& target) const;
    // Runs djvused with a command that reads a file holding contents.
    bool editWithFile(const QString& document, const QString& command,
                      const QByteArray& contents) const;
    // A compound page from its colours and its mask, with djvumake.
    bool makeCompoundPage(const Page& page, const QImage& colours, const QString& target) const;
    QString bundle(const QString& name, const QList<Page>& pages);

    QString m_folder;
};

} // namespace zelmora::Test

Q_DECLARE_METATYPE(zelmora::Test::DjvuFixtures::Page)
Q_DECLARE_METATYPE(zelmora::Test::DjvuFixtures::PageKind)
