#include "plugins/djvu/hiddentext.h"

#include "plugins/djvu/djvudocument.h"

#include <libdjvu/ddjvuapi.h>
#include <libdjvu/miniexp.h>

namespace {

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
        TextRun run {QString::fromUtf8(miniexp_to_str(first)).trimmed(), box[0], box[1], box[2],
                     box[3]};
        if (!run.text.isEmpty() && run.right > run.left && run.top > run.bottom)
            runs.push_back(std::move(run));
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
