/*
 * Draws a reproducible colour test document with QPdfWriter at 300 dots per inch. write opens the
 * painter and calls drawPage once per page. drawPage seeds a generator with the page number and
 * lays out, from top to bottom, a coloured band, a heading, a picture beside a tinted text panel,
 * and then paragraphs until the page is full. picture makes the photograph-like image from its own
 * generator, so its grain does not shift the text sequence.
 */
#include "bench/colourpdfwriter.h"

#include <cmath>
#include <cstdio>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QStringList>
#include <QTextOption>

namespace zelmora::Bench {

namespace {

// Dots per inch. The Letter page is 8.5 × 11 in, so each page is 2550 × 3300 pixels.
constexpr int resolution = 300;
// This is a 3:2 image, drawn scaled into the 3:2 picture rectangle of drawPage.
constexpr QSize pictureSize(900, 600);

const QStringList& vocabulary()
{
    static const QStringList words {
        QStringLiteral("the"),      QStringLiteral("colour"),   QStringLiteral("of"),
        QStringLiteral("each"),     QStringLiteral("page"),     QStringLiteral("is"),
        QStringLiteral("kept"),     QStringLiteral("while"),    QStringLiteral("its"),
        QStringLiteral("text"),     QStringLiteral("stays"),    QStringLiteral("searchable"),
        QStringLiteral("and"),      QStringLiteral("every"),    QStringLiteral("figure"),
        QStringLiteral("shows"),    QStringLiteral("what"),     QStringLiteral("a"),
        QStringLiteral("reader"),   QStringLiteral("expects"),  QStringLiteral("from"),
        QStringLiteral("printed"),  QStringLiteral("magazine"), QStringLiteral("with"),
        QStringLiteral("pictures"), QStringLiteral("tables"),   QStringLiteral("long"),
        QStringLiteral("gardens"),  QStringLiteral("rivers"),   QStringLiteral("mountains"),
        QStringLiteral("cities"),   QStringLiteral("harbours"), QStringLiteral("markets"),
        QStringLiteral("trains"),   QStringLiteral("bridges"),  QStringLiteral("museums"),
        QStringLiteral("recipes"),  QStringLiteral("weather"),  QStringLiteral("festivals"),
        QStringLiteral("journeys"), QStringLiteral("history"),  QStringLiteral("science"),
        QStringLiteral("music"),    QStringLiteral("painting"), QStringLiteral("theatre"),
        QStringLiteral("letters"),
    };
    return words;
}

QString paragraph(QRandomGenerator& random, int wordCount)
{
    QStringList words;
    for (int index = 0; index < wordCount; ++index) {
        words.append(vocabulary().at(int(random.bounded(qsizetype(vocabulary().size())))));
    }
    QString text = words.join(QLatin1Char(' ')) + QLatin1Char('.');
    // This capitalises the first word; with no words the text is only "." and is left as it is.
    text[0] = text[0].toUpper();
    return text;
}

// Smooth colour fields with fine grain, which compress like a photograph rather than like flat
// vector fills.
QImage picture(int pageNumber)
{
    QImage image(pictureSize, QImage::Format_RGB32);
    QRandomGenerator grain {quint32(pageNumber) * 7919U};
    const double phase = pageNumber * 0.7;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const double u = x / 90.0;
            const double v = y / 70.0;
            // The noise lies in [-12, 11] and is added equally to all three channels.
            const int noise = int(grain.bounded(24U)) - 12;
            const int red = int(128 + 100 * std::sin(u + phase) * std::cos(v * 0.6)) + noise;
            const int green = int(128 + 90 * std::sin(v * 0.8 - phase + u * 0.3)) + noise;
            const int blue = int(128 + 110 * std::cos((u + v) * 0.5 + phase)) + noise;
            line[x] = qRgb(qBound(0, red, 255), qBound(0, green, 255), qBound(0, blue, 255));
        }
    }
    return image;
}

void drawPage(QPainter& painter, const QRect& page, int pageNumber)
{
    QRandomGenerator random {quint32(pageNumber)};
    // The hue steps 47° per page: page 1 has 47° and page 8 has 16°.
    const QColor accent = QColor::fromHsv((pageNumber * 47) % 360, 200, 170);
    // For a 2550-pixel-wide page the margin is 212, leaving content 2126 pixels wide.
    const int margin = page.width() / 12;
    const QRect content = page.adjusted(margin, margin, -margin, -margin);

    painter.fillRect(page, QColor(250, 246, 236));
    // A band across the top edge, two thirds of the margin tall (141 pixels).
    painter.fillRect(QRect(page.left(), page.top(), page.width(), margin * 2 / 3), accent);

    QFont heading(QStringLiteral("DejaVu Serif"), 22, QFont::Bold);
    painter.setFont(heading);
    painter.setPen(accent.darker(150));
    const QRect headingRect(content.left(), content.top(), content.width(), resolution / 2);
    painter.drawText(headingRect, Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Chapter %1: %2").arg(pageNumber).arg(paragraph(random, 4)));

    const int pictureTop = headingRect.bottom() + resolution / 6;
    // With content 2126 wide, the picture is 1275 × 850 pixels.
    const QRect pictureRect(content.left(), pictureTop, content.width() * 3 / 5,
                            content.width() * 2 / 5);
    painter.drawImage(pictureRect, picture(pageNumber));
    // The panel takes the width left beside the picture after a 37-pixel gap, and matches the
    // picture's height.
    const QRect panel(pictureRect.right() + resolution / 8, pictureTop,
                      content.right() - pictureRect.right() - resolution / 8, pictureRect.height());
    painter.fillRect(panel, accent.lighter(170));

    QFont body(QStringLiteral("DejaVu Serif"), 10);
    painter.setFont(body);
    painter.setPen(QColor(30, 30, 30));
    QTextOption wrap(Qt::AlignLeft | Qt::AlignTop);
    wrap.setWrapMode(QTextOption::WordWrap);
    // The text is inset 25 pixels on the left, top and right, with no inset at the bottom.
    painter.drawText(panel.adjusted(resolution / 12, resolution / 12, -resolution / 12, 0),
                     paragraph(random, 40), wrap);

    int top = pictureRect.bottom() + resolution / 5;
    // The loop stops once less than one inch of content height remains.
    while (top < content.bottom() - resolution) {
        const QRect block(content.left(), top, content.width(), resolution);
        const QString text = paragraph(random, 55 + int(random.bounded(30U)));
        // With word wrap, the returned rectangle is as tall as the text needs and can reach below
        // the block. That is why its bottom, not the block's, is checked against the content.
        const QRect used = painter.boundingRect(block, Qt::AlignLeft | Qt::TextWordWrap, text);
        if (used.bottom() > content.bottom()) {
            break;
        }
        painter.drawText(used, Qt::AlignLeft | Qt::TextWordWrap, text);
        top = used.bottom() + resolution / 8;
    }
}

} // namespace

bool ColourPdfWriter::write(const QString& filePath, int pageCount)
{
    QPdfWriter writer(filePath);
    writer.setResolution(resolution);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    // With no margins, the page rectangle below covers the whole sheet.
    writer.setPageMargins(QMarginsF());
    writer.setCreator(QStringLiteral("djvu_benchmark"));
    QPainter painter;
    if (!painter.begin(&writer)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(filePath));
        return false;
    }
    const QRect page(QPoint(0, 0), writer.pageLayout().fullRectPixels(resolution).size());
    for (int pageNumber = 1; pageNumber <= pageCount; ++pageNumber) {
        // begin already opened the first page, so a new page is added only before later ones.
        if (pageNumber > 1) {
            writer.newPage();
        }
        drawPage(painter, page, pageNumber);
    }
    // end finishes the file, and its result tells whether writing succeeded.
    return painter.end();
}

} // namespace zelmora::Bench
