#include "plugins/djvu/reading/hiddentext.h"

#include "plugins/djvu/reading/djvudocument.h"

#include <libdjvu/ddjvuapi.h>
#include <libdjvu/miniexp.h>

#include <QStringList>

namespace {

// What ends a line, and the column, region and paragraph ends that DjVu's text uses in place of
// a line's end.
bool endsLine(QChar character)
{
    const char16_t code = character.unicode();
    return code == '\n' || code == '\r' || code == '\v' || code == '\f'
        || (code >= 0x1C && code <= 0x1F);
}

// The text of a zone with no zones below it: a word, or a line, paragraph, region or page where
// the file goes no finer. Its lines share the box's height evenly from the top down, each as wide
// as the box, so that a zone of several lines is not laid out as one line of its full height.
void addZoneText(const QString& text, const int* box, std::vector<TextRun>& runs)
{
    if (box[2] <= box[0] || box[3] <= box[1])
        return;
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || endsLine(text.at(i))) {
            const QString line = text.mid(start, i - start).trimmed();
            if (!line.isEmpty())
                lines.append(line);
            start = i + 1;
        }
    }
    const qint64 height = qint64(box[3]) - box[1];
    // A box too low for a pixel a line keeps its text as one line.
    if (lines.size() > height)
        lines = QStringList {lines.join(QLatin1Char(' '))};
    const qsizetype count = lines.size();
    for (qsizetype i = 0; i < count; ++i) {
        runs.push_back({lines.at(i), box[0], int(box[3] - height * (i + 1) / count), box[2],
                        int(box[3] - height * i / count)});
    }
}

// A zone is (type left bottom right top child...) or (type left bottom right top "text"). The
// words of a line take the line's height, so that they share its baseline as the printed words
// do, rather than each sitting on its own box's bottom.
void collectRuns(miniexp_t zone, std::vector<TextRun>& runs, int depth, const int* lineBox)
{
    // Real files nest page, column, region, paragraph, line and word; anything deeper is damaged.
    if (depth > 16 || !miniexp_consp(zone) || miniexp_length(zone) < 6)
        return;
    int box[4];
    for (int i = 0; i < 4; ++i) {
        const miniexp_t number = miniexp_nth(i + 1, zone);
        if (!miniexp_numberp(number))
            return;
        box[i] = miniexp_to_int(number);
    }
    if (lineBox) {
        box[1] = lineBox[1];
        box[3] = lineBox[3];
    }
    const miniexp_t first = miniexp_nth(5, zone);
    if (miniexp_stringp(first)) {
        addZoneText(QString::fromUtf8(miniexp_to_str(first)), box, runs);
        return;
    }
    static const miniexp_t line = miniexp_symbol("line");
    const int* childLineBox = miniexp_car(zone) == line ? box : lineBox;
    for (miniexp_t child = miniexp_cdr(miniexp_cdr(miniexp_cdr(miniexp_cdr(miniexp_cdr(zone)))));
         miniexp_consp(child); child = miniexp_cdr(child))
        collectRuns(miniexp_car(child), runs, depth + 1, childLineBox);
}

} // namespace

std::vector<TextRun> readHiddenText(DjvuDocument& document, int pageIndex)
{
    std::vector<TextRun> runs;
    miniexp_t text = miniexp_dummy;
    document.waitUntil([&] {
        text = ddjvu_document_get_pagetext(document.handle(), pageIndex, "word");
        return text != miniexp_dummy;
    });
    if (miniexp_consp(text))
        collectRuns(text, runs, 0, nullptr);
    ddjvu_miniexp_release(document.handle(), text);
    return runs;
}
