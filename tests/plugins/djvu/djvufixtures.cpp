/*
 * Builds DjVu test documents by drawing each page with QPainter, saving it as PBM or PPM next to
 * the target and running djvulibre's tools through run(), which turns any failure into a failed
 * test. encodePage is the core: it makes one single-page file, hands mask-based kinds to
 * makeCompoundPage, and then adds the text layer and rotation through editWithFile and djvused.
 * document, bundle and indirectDocument build multi-page forms from encodePage's files. The
 * bad-input makers either derive damaged files from those results or write bytes directly. Every
 * path comes from path(), so all output lands in the folder given at construction.
 */
#include "tests/plugins/djvu/djvufixtures.h"

#include "tests/support/pdfbuilder.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QTest>
#include <QtEndian>

namespace zelmora::Test {

namespace {

// Tools that hang are stopped after this long; the test then fails with what they printed.
constexpr int toolTimeoutMs = 120000;

// Converts a word's DjVu box, y upwards, to Qt's top-down pixel rectangle; QRect's corners are
// inclusive, hence the minus ones. On a page 1650 pixels high, "Brisk" with bottom 1400 and top
// 1460 becomes rows 190 to 249: 60 rows, as in its DjVu box.
QRect pixelRect(const DjvuFixtures::Page& page, const DjvuFixtures::Word& word)
{
    return QRect(QPoint(word.left, page.pixels.height() - word.top),
                 QPoint(word.right - 1, page.pixels.height() - word.bottom - 1));
}

// Shapes, a caption and the page's words in their boxes, so that a rendered page shows where
// the text layer lies; the text in textInk, or in ink when that is invalid.
void drawPage(QPainter& painter, const DjvuFixtures::Page& page, const QColor& ink,
              const QColor& textInk = QColor())
{
    const QSize size = page.pixels;
    // The line width scales with the page width, with a minimum of 2 pixels: a page 1275 pixels
    // wide gets 6.
    painter.setPen(QPen(ink, qMax(2, size.width() / 200)));
    // A frame inset by a twentieth on each side, an ellipse at the centre and a slanted line give
    // the renderers edges to compare.
    painter.drawRect(size.width() / 20, size.height() / 20, size.width() * 9 / 10,
                     size.height() * 9 / 10);
    painter.drawEllipse(QPoint(size.width() / 2, size.height() / 2), size.width() / 6,
                        size.height() / 8);
    painter.drawLine(size.width() / 10, size.height() * 3 / 4, size.width() * 9 / 10,
                     size.height() * 4 / 5);

    // Only the caption and the words change colour; the shapes above keep ink. An invalid textInk
    // leaves the pen as it is.
    if (textInk.isValid())
        painter.setPen(textInk);
    QFont font(QStringLiteral("DejaVu Sans"));
    // The caption is a thirtieth of the page height, with a minimum of 8 pixels: 55 for a page
    // 1650 pixels high.
    font.setPixelSize(qMax(8, size.height() / 30));
    painter.setFont(font);
    painter.drawText(QRect(0, size.height() * 5 / 6, size.width(), size.height() / 10),
                     Qt::AlignCenter, QStringLiteral("DjVu test page %1 dpi").arg(page.dpi));

    for (const DjvuFixtures::Word& word : page.words) {
        const QRect box = pixelRect(page, word);
        // Each word is three quarters of its box height, with a minimum of 4 pixels, so a 60-pixel
        // box gets 45-pixel text centred in it.
        font.setPixelSize(qMax(4, box.height() * 3 / 4));
        painter.setFont(font);
        painter.drawText(box, Qt::AlignCenter, word.text);
    }
}

// Gives every pixel of the page's marks the hue of its place across the page.
void paintMarksInRainbow(const DjvuFixtures::Page& page, QImage* image)
{
    // The marks are drawn again on their own in black on white, so that only drawn pixels get
    // recoloured and the gradient under them does not.
    QImage marks(page.pixels, QImage::Format_RGB32);
    marks.fill(Qt::white);
    {
        QPainter painter(&marks);
        drawPage(painter, page, Qt::black);
    }
    const int width = page.pixels.width();
    for (int y = 0; y < page.pixels.height(); ++y) {
        for (int x = 0; x < width; ++x) {
            // Any pixel darker than mid grey counts as a mark. Its hue runs from 0 at the left
            // edge to nearly 359 at the right; for example, x 400 on a page 800 wide gives hue
            // 179.
            if (qGray(marks.pixel(x, y)) < 128)
                image->setPixelColor(x, y, QColor::fromHsv(x * 359 / width, 255, 200));
        }
    }
}

QByteArray quoted(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    // Backslashes are escaped before quotes, so the backslashes added for quotes are not doubled
    // again.
    bytes.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + bytes + '"';
}

QByteArray box(int left, int bottom, int right, int top)
{
    // Four integers separated by spaces, in the order the caller passes them.
    return QByteArray::number(left) + ' ' + QByteArray::number(bottom) + ' '
        + QByteArray::number(right) + ' ' + QByteArray::number(top);
}

// The page's text layer as djvused reads it:
// (page 0 0 W H (line x0 y0 x1 y1 (word x0 y0 x1 y1 "text") ...) ...).
QByteArray textLayer(const DjvuFixtures::Page& page)
{
    QByteArray lines;
    // Lines are runs of consecutive words with the same bottom; a word that returns to an earlier
    // baseline after a different one starts a new line. On mixedPages' first page, the three words
    // at bottom 1400 make one line and the two at 1200 the next.
    for (qsizetype first = 0; first < page.words.size();) {
        qsizetype end = first;
        // In DjVu's coordinates, y upwards: the rectangle's top() is the line's bottom.
        QRect lineBox;
        QByteArray words;
        while (end < page.words.size()
               && page.words.at(end).bottom == page.words.at(first).bottom) {
            const DjvuFixtures::Word& word = page.words.at(end);
            // Uniting the word boxes gives the line's box: left 150, bottom 1400, right 910, top
            // 1460 for that first line. Uniting the first word with the initial null rectangle
            // yields that word's box.
            lineBox |= QRect(QPoint(word.left, word.bottom), QPoint(word.right, word.top));
            words += "\n  (word " + box(word.left, word.bottom, word.right, word.top) + ' '
                + quoted(word.text) + ')';
            ++end;
        }
        // Here top() holds the smallest y and bottom() the largest, so this writes x0 y0 x1 y1, in
        // the same order as the word zones.
        lines += "\n (line " + box(lineBox.left(), lineBox.top(), lineBox.right(), lineBox.bottom())
            + words + ')';
        first = end;
    }
    // The page zone spans the whole page in pixels, and the line zones nest inside it.
    return "(page " + box(0, 0, page.pixels.width(), page.pixels.height()) + lines + ")\n";
}

// Deterministic bytes, so that a failure shows again on the next run.
QByteArray pseudoRandomBytes(int count)
{
    QByteArray bytes(count, '\0');
    // A linear congruential generator from a fixed seed; only the top byte of each state becomes a
    // byte of output.
    quint32 state = 0x2545F491u;
    for (char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

} // namespace

QSizeF DjvuFixtures::Page::pointSize() const
{
    // At 72 points per inch, 1275 x 1650 pixels at 150 dpi give 612 x 792 points.
    return QSizeF(pixels) * 72.0 / dpi;
}

QRectF DjvuFixtures::Page::pointRect(const Word& word) const
{
    // Flips y against the page height and scales to points. At 150 dpi on a page 1650 pixels high,
    // a word with left 150 and top 1460 starts at (72, 91.2).
    const qreal scale = 72.0 / dpi;
    return QRectF(QPointF(word.left, pixels.height() - word.top) * scale,
                  QPointF(word.right, pixels.height() - word.bottom) * scale);
}

DjvuFixtures::DjvuFixtures(const QString& folder)
    : m_folder(folder)
{ }

QList<DjvuFixtures::Page> DjvuFixtures::mixedPages()
{
    const QString grusse = QStringLiteral("Gr\u00fc\u00dfe");
    // A character outside the Basic Multilingual Plane needs fromUcs4 and becomes a surrogate pair
    // inside QString.
    const QString mathN = QString::fromUcs4(U"\U0001D45B");
    return {
        {PageKind::Bitonal,
         QSize(1275, 1650),
         150,
         0,
         {{QStringLiteral("Brisk"), 150, 1400, 450, 1460},
          {grusse, 500, 1400, 800, 1460},
          {mathN, 850, 1400, 910, 1460},
          {QStringLiteral("second"), 150, 1200, 500, 1270},
          {QStringLiteral("baseline"), 550, 1200, 1000, 1270}}},
        {PageKind::Colour,
         QSize(800, 600),
         100,
         0,
         {{QStringLiteral("colourful"), 200, 350, 600, 420}}},
        {PageKind::Bitonal,
         QSize(1200, 900),
         300,
         0,
         {{QStringLiteral("third"), 300, 100, 700, 200}}},
    };
}

QList<DjvuFixtures::Page> DjvuFixtures::heavyPages()
{
    // Six identical pages with no words, so no text layer is set on any of them.
    return QList<Page>(6, Page {PageKind::Colour, QSize(2000, 2600), 300, 0, {}});
}

QString DjvuFixtures::bitonalPage(const QString& name, const QSize& pixels, int dpi)
{
    return document(name, {Page {PageKind::Bitonal, pixels, dpi, 0, {}}});
}

QString DjvuFixtures::colourPage(const QString& name, const QSize& pixels, int dpi)
{
    return document(name, {Page {PageKind::Colour, pixels, dpi, 0, {}}});
}

QString DjvuFixtures::document(const QString& name, const QList<Page>& pages)
{
    // One page is encoded straight to the target as a FORM:DJVU file; any other count, zero
    // included, goes through bundle.
    if (pages.size() == 1) {
        const QString target = path(name);
        return encodePage(pages.first(), target) ? target : QString();
    }
    return bundle(name, pages);
}

QString DjvuFixtures::indirectDocument(const QString& name, const QList<Page>& pages)
{
    // The indirect form is converted from a bundle, so its page files keep the bundle's component
    // names, p0001.djvu onwards.
    const QString bundled = bundle(name + QStringLiteral("-bundled.djvu"), pages);
    const QString folder = path(name);
    // mkpath also succeeds when the folder already exists; the first failing step returns an empty
    // string.
    if (bundled.isEmpty() || !QDir().mkpath(folder)
        || !run(QStringLiteral("djvmcvt"),
                {QStringLiteral("-i"), bundled, folder, QStringLiteral("index.djvu")})) {
        return {};
    }
    return folder + QStringLiteral("/index.djvu");
}

QString DjvuFixtures::truncated(const QString& name, const QList<Page>& pages)
{
    const QString whole = document(name + QStringLiteral("-whole.djvu"), pages);
    if (whole.isEmpty()) {
        return {};
    }
    const QByteArray bytes = readFile(whole);
    const QString target = path(name);
    // Integer halving: a whole file of 2049 bytes keeps its first 1024.
    return writeFile(target, bytes.left(bytes.size() / 2)) ? target : QString();
}

QString DjvuFixtures::garbage(const QString& name, bool djvuMagic)
{
    QByteArray bytes = pseudoRandomBytes(4096);
    if (djvuMagic) {
        // The FORM length counts the bytes after the length field: 4096 minus the 12 bytes of
        // "AT&TFORM" and the length itself gives 4084.
        const quint32 length = static_cast<quint32>(bytes.size() - 12);
        // The 16 header bytes replace the first 16 random bytes, so the file stays 4096 bytes
        // long; the length goes in big-endian, most significant byte first.
        bytes.replace(0, 16,
                      QByteArray("AT&TFORM") + char(length >> 24) + char(length >> 16)
                          + char(length >> 8) + char(length) + QByteArray("DJVU"));
    }
    const QString target = path(name);
    if (!writeFile(target, bytes)) {
        QTest::qFail(qPrintable(QStringLiteral("cannot write %1").arg(target)), __FILE__, __LINE__);
        return {};
    }
    return target;
}

QString DjvuFixtures::renamedPdf(const QString& name)
{
    // Only the name given makes it look like a DjVu file; the content is a one-page PDF with one
    // line of text.
    PdfBuilder builder;
    const int page = builder.addPage();
    builder.addText(page, QPointF(72, 72), 12, QStringLiteral("A PDF, not a DjVu document"));
    const QString target = path(name);
    if (!builder.save(target)) {
        QTest::qFail(qPrintable(QStringLiteral("cannot write %1").arg(target)), __FILE__, __LINE__);
        return {};
    }
    return target;
}

QString DjvuFixtures::damagedChunk(const QString& name, const QList<Page>& pages, int pageIndex)
{
    const QString target = document(name, pages);
    if (target.isEmpty()) {
        return {};
    }
    // Pages follow the bundle's directory in order; a single-page document is one page form.
    QByteArray bytes = readFile(target);
    // Starting at -1 makes the first search begin at byte 0. Each pass finds the next INFO chunk,
    // so after pageIndex + 1 passes, form points at the wanted page's INFO.
    qsizetype form = -1;
    for (int page = 0; page <= pageIndex; ++page) {
        form = bytes.indexOf("DJVUINFO", form + 1);
    }
    // The first Sjbz after that page's INFO is the chunk that gets overwritten.
    const qsizetype chunk = form < 0 ? -1 : bytes.indexOf("Sjbz", form);
    // Only a bitonal page is damaged; for any other kind the test fails, even when an Sjbz was
    // found.
    if (chunk < 0 || pages.value(pageIndex).kind != PageKind::Bitonal) {
        QTest::qFail(
            qPrintable(
                QStringLiteral("%1 has no Sjbz chunk on page %2").arg(target).arg(pageIndex + 1)),
            __FILE__, __LINE__);
        return {};
    }
    // The chunk's 4-byte tag is followed by a 4-byte big-endian data size, and the data starts at
    // chunk + 8.
    const auto* sizeBytes = reinterpret_cast<const uchar*>(bytes.constData() + chunk + 4);
    const qsizetype size = qFromBigEndian<quint32>(sizeBytes);
    for (qsizetype offset = 0; offset < size; ++offset) {
        // Offset times 37, truncated to 8 bits, replaces each data byte without changing the size,
        // so the chunk and FORM lengths still match the file.
        bytes[chunk + 8 + offset] = static_cast<char>(offset * 37);
    }
    return writeFile(target, bytes) ? target : QString();
}

QString DjvuFixtures::indirectMissingPage(const QString& name, const QList<Page>& pages,
                                          int pageIndex)
{
    const QString index = indirectDocument(name, pages);
    if (index.isEmpty()) {
        return {};
    }
    // The removed file is named like the bundle's components, so pageIndex 0 removes p0001.djvu in
    // the folder indirectDocument made.
    const QString pageFile
        = path(name) + QStringLiteral("/p%1.djvu").arg(pageIndex + 1, 4, 10, QLatin1Char('0'));
    if (!QFile::remove(pageFile)) {
        QTest::qFail(qPrintable(QStringLiteral("cannot remove %1").arg(pageFile)), __FILE__,
                     __LINE__);
        return {};
    }
    return index;
}

QString DjvuFixtures::empty(const QString& name)
{
    const QString target = path(name);
    // The file exists but holds zero bytes.
    if (!writeFile(target, {})) {
        QTest::qFail(qPrintable(QStringLiteral("cannot write %1").arg(target)), __FILE__, __LINE__);
        return {};
    }
    return target;
}

QString DjvuFixtures::path(const QString& name) const
{
    // name is appended as given; nothing checks it for separators or existing files.
    return m_folder + QLatin1Char('/') + name;
}

bool DjvuFixtures::run(const QString& program, const QStringList& arguments) const
{
    QProcess process;
    process.start(program, arguments);
    // Waits up to toolTimeoutMs; a program that cannot start also ends here with finished false.
    const bool finished = process.waitForFinished(toolTimeoutMs);
    // Success needs all three: the tool finished, did not crash and exited with code 0.
    if (finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) {
        return true;
    }
    if (!finished) {
        // A hung tool is killed and then waited for, so that it does not outlive the test.
        process.kill();
        process.waitForFinished();
    }
    // The message holds the full command line, the exit code (or Qt's error text when the tool
    // never finished) and what the tool wrote to standard error.
    const QString message
        = QStringLiteral("%1 %2 failed (%3): %4")
              .arg(program, arguments.join(QLatin1Char(' ')),
                   finished ? QString::number(process.exitCode()) : process.errorString(),
                   QString::fromLocal8Bit(process.readAllStandardError()));
    QTest::qFail(qPrintable(message), __FILE__, __LINE__);
    return false;
}

bool DjvuFixtures::encodePage(const Page& page, const QString& target) const
{
    // A blank page only needs its INFO chunk: width, height and dpi.
    if (page.kind == PageKind::Blank) {
        return run(QStringLiteral("djvumake"),
                   {target,
                    QStringLiteral("INFO=%1,%2,%3")
                        .arg(page.pixels.width())
                        .arg(page.pixels.height())
                        .arg(page.dpi)});
    }
    const bool bitonal = page.kind == PageKind::Bitonal;
    QImage image(page.pixels, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        // These kinds get a gradient from warm at the top left to cool at the bottom right; the
        // other kinds stay white under the drawing.
        if (page.kind == PageKind::Colour || page.kind == PageKind::Compound
            || page.kind == PageKind::RainbowCompound) {
            QLinearGradient gradient(0, 0, page.pixels.width(), page.pixels.height());
            gradient.setColorAt(0, QColor(255, 230, 200));
            gradient.setColorAt(1, QColor(170, 200, 255));
            painter.fillRect(image.rect(), gradient);
        }
        // A compound page's foreground colours make an image of their own.
        drawPage(painter, page, bitonal ? Qt::black : QColor(140, 20, 60),
                 page.kind == PageKind::Compound ? QColor(20, 60, 160) : QColor());
    }
    if (page.kind == PageKind::RainbowCompound)
        paintMarksInRainbow(page, &image);

    // Compound, TwoColourText, OneColourText and RainbowCompound go to makeCompoundPage; Bitonal
    // and Colour are each encoded from a single image.
    if (page.kind != PageKind::Bitonal && page.kind != PageKind::Colour) {
        if (!makeCompoundPage(page, image, target))
            return false;
    } else {
        const QString source = target + (bitonal ? QStringLiteral(".pbm") : QStringLiteral(".ppm"));
        // ThresholdDither maps each pixel to black or white without a dither pattern, so the
        // bitonal page keeps its sharp edges.
        const QImage encoded
            = bitonal ? image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither) : image;
        if (!encoded.save(source, bitonal ? "PBM" : "PPM")) {
            QTest::qFail(qPrintable(QStringLiteral("cannot write %1").arg(source)), __FILE__,
                         __LINE__);
            return false;
        }
        if (!run(bitonal ? QStringLiteral("cjb2") : QStringLiteral("c44"),
                 {QStringLiteral("-dpi"), QString::number(page.dpi), source, target})) {
            return false;
        }
        // The intermediate image is removed only after the encoder succeeds.
        QFile::remove(source);
    }
    // The text layer and rotation are set on the finished single-page file, which is page 1, with
    // the text first and in unrotated coordinates.
    if (!page.words.isEmpty() && !setHiddenText(target, 1, textLayer(page))) {
        return false;
    }
    // A rotation of 0 needs no edit, so the page is done.
    return page.rotation == 0
        || run(QStringLiteral("djvused"),
               {QStringLiteral("-s"), QStringLiteral("-e"),
                QStringLiteral("select 1; set-rotation %1").arg(page.rotation), target});
}

bool DjvuFixtures::makeCompoundPage(const Page& page, const QImage& colours,
                                    const QString& target) const
{
    // The mask: the same drawing in black on white.
    QImage drawing(page.pixels, QImage::Format_RGB32);
    drawing.fill(Qt::white);
    {
        QPainter painter(&drawing);
        drawPage(painter, page, Qt::black);
    }
    // Intermediate files are named after the target, so that pages sharing a folder do not
    // overwrite each other's files.
    const QString maskImage = target + QStringLiteral(".mask.pbm");
    const QString mask = target + QStringLiteral(".mask.djvu");
    const QString colourImage = target + QStringLiteral(".ppm");
    // The colour image is written for every kind, including the palette kinds, whose djvumake
    // arguments never name it.
    if (!drawing.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither).save(maskImage, "PBM")
        || !colours.save(colourImage, "PPM")) {
        QTest::qFail(qPrintable(QStringLiteral("cannot write %1").arg(maskImage)), __FILE__,
                     __LINE__);
        return false;
    }
    const int width = page.pixels.width();
    const int height = page.pixels.height();
    QStringList arguments {target,
                           QStringLiteral("INFO=%1,%2,%3").arg(width).arg(height).arg(page.dpi),
                           QStringLiteral("Sjbz=") + mask};
    // For TwoColourText on a page 900 high, the palette's zones are 0,0,W,450 in blue and
    // 0,450,W,450 in dark red. With a height of 901 the second zone is 451, so the two zones
    // together span all rows.
    if (page.kind == PageKind::Compound || page.kind == PageKind::RainbowCompound) {
        arguments.append(QStringLiteral("PPM=") + colourImage);
    } else if (page.kind == PageKind::TwoColourText) {
        // Zones in DjVu's coordinates, y upwards; a shape takes the last zone it meets.
        arguments.append(QStringLiteral("FGbz=#0000c0:0,0,%1,%2#8c143c:0,%2,%1,%3")
                             .arg(width)
                             .arg(height / 2)
                             .arg(height - height / 2));
    } else {
        // The remaining kind, OneColourText, gets a palette of one colour with no zones.
        arguments.append(QStringLiteral("FGbz=#206020"));
    }
    // cjb2 encodes the mask first, and djvumake runs only if that succeeded, since its Sjbz
    // argument names the mask file.
    const bool made = run(QStringLiteral("cjb2"),
                          {QStringLiteral("-dpi"), QString::number(page.dpi), maskImage, mask})
        && run(QStringLiteral("djvumake"), arguments);
    // The temporary files are removed whatever the outcome.
    QFile::remove(maskImage);
    QFile::remove(mask);
    QFile::remove(colourImage);
    return made;
}

bool DjvuFixtures::setOutline(const QString& document, const QByteArray& outline) const
{
    return editWithFile(document, QStringLiteral("set-outline"), outline);
}

bool DjvuFixtures::setAnnotations(const QString& document, int pageNumber,
                                  const QByteArray& annotations) const
{
    return editWithFile(document, QStringLiteral("select %1; set-ant").arg(pageNumber),
                        annotations);
}

bool DjvuFixtures::editWithFile(const QString& document, const QString& command,
                                const QByteArray& contents) const
{
    // The contents go into a file next to the document, because the djvused command takes the name
    // of a file to read.
    const QString file = document + QStringLiteral(".edit");
    if (!writeFile(file, contents)) {
        QTest::qFail(qPrintable(QStringLiteral("cannot write %1").arg(file)), __FILE__, __LINE__);
        return false;
    }
    // -s saves the document in place after the commands run.
    const bool edited = run(QStringLiteral("djvused"),
                            {QStringLiteral("-s"), QStringLiteral("-e"),
                             QStringLiteral("%1 %2").arg(command, file), document});
    // Removed whether djvused succeeded or not.
    QFile::remove(file);
    return edited;
}

bool DjvuFixtures::setHiddenText(const QString& document, int pageNumber,
                                 const QByteArray& text) const
{
    return editWithFile(document, QStringLiteral("select %1; set-txt").arg(pageNumber), text);
}

QString DjvuFixtures::bundle(const QString& name, const QList<Page>& pages)
{
    // The page files' names become the bundle's component names, and the file names of an
    // indirect document made from it.
    const QString pageFolder = path(name + QStringLiteral("-pages"));
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(pageFolder)) {
        QTest::qFail(qPrintable(QStringLiteral("cannot make %1").arg(pageFolder)), __FILE__,
                     __LINE__);
        return {};
    }
    const QString target = path(name);
    QStringList arguments {QStringLiteral("-c"), target};
    // Pages are numbered from 1 with four digits, so p0001.djvu, p0002.djvu and so on sort in page
    // order.
    for (qsizetype index = 0; index < pages.size(); ++index) {
        const QString pageFile
            = pageFolder + QStringLiteral("/p%1.djvu").arg(index + 1, 4, 10, QLatin1Char('0'));
        // A failed page stops the bundle; the tool that failed has already failed the test.
        if (!encodePage(pages.at(index), pageFile)) {
            return {};
        }
        arguments.append(pageFile);
    }
    // djvm -c joins the page files into one bundled file, in the order they are given.
    return run(QStringLiteral("djvm"), arguments) ? target : QString();
}

} // namespace zelmora::Test
