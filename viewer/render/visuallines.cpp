#include "viewer/render/visuallines.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace zelmora {

namespace {

double horizontalGap(const QRectF& a, const QRectF& b)
{
    return std::max({0.0, b.left() - a.right(), a.left() - b.right()});
}

double verticalOverlap(const QRectF& a, const QRectF& b)
{
    return std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
}

// Lines this far apart in the list, which is sorted by anchor, are the only ones a glyph can
// overlap.
constexpr qsizetype neighbourLines = 3;

// The largest vertical overlap of glyph with a boxed glyph of line that lies within a glyph width
// of it horizontally (the glyph itself not counted).
double overlapWithin(const QRectF& glyph, const VisualLine& line)
{
    double best = 0.0;
    for (const TextOrderCharacter& character : line.characters) {
        const QRectF& other = character.rect;
        if (!character.hasBox() || other == glyph)
            continue;
        if (horizontalGap(glyph, other) <= std::max(glyph.width(), other.width()))
            best = std::max(best, verticalOverlap(glyph, other));
    }
    return best;
}

// The neighbouring line a glyph overlaps most, by more than half its height.
struct Home
{
    qsizetype line = -1;
    double overlap = 0.0;
};

} // namespace

QList<VisualLine> makeVisualLines(QList<TextOrderCharacter> characters)
{
    std::stable_sort(characters.begin(), characters.end(),
                     [](const TextOrderCharacter& a, const TextOrderCharacter& b) {
                         if (a.rect.center().y() != b.rect.center().y()) {
                             return a.rect.center().y() < b.rect.center().y();
                         }
                         if (a.rect.left() != b.rect.left()) {
                             return a.rect.left() < b.rect.left();
                         }
                         return a.sourceIndex < b.sourceIndex;
                     });

    QList<VisualLine> lines;
    for (const TextOrderCharacter& character : std::as_const(characters)) {
        if (!lines.isEmpty()) {
            const QRectF& anchor = lines.last().anchorRect;
            if (std::abs(anchor.center().y() - character.rect.center().y())
                <= 0.7 * std::max(character.rect.height(), anchor.height())) {
                lines.last().characters.append(character);
                continue;
            }
        }
        lines.append({{character}, character.rect});
    }
    return lines;
}

void attachStrayGlyphs(QList<VisualLine>& lines)
{
    // Decided against the lines as grouped, then carried out, so that no glyph moves twice.
    struct Move
    {
        qsizetype from;
        qsizetype to;
        QRectF glyph;
    };
    QList<QList<Home>> homes(lines.size());
    for (qsizetype index = 0; index < lines.size(); ++index) {
        for (const TextOrderCharacter& character : lines.at(index).characters) {
            Home home;
            for (qsizetype other = std::max<qsizetype>(0, index - neighbourLines);
                 character.hasBox() && other < std::min(lines.size(), index + neighbourLines + 1);
                 ++other) {
                const double overlap
                    = other == index ? 0.0 : overlapWithin(character.rect, lines.at(other));
                if (overlap > std::max(home.overlap, 0.5 * character.rect.height()))
                    home = {other, overlap};
            }
            homes[index].append(home);
        }
    }

    // A glyph stays where its own line holds it better, unless every glyph of its line leans on the
    // same neighbour: the letters of a subscript set apart do not hold each other back.
    QList<Move> moves;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QList<Home>& lineHomes = homes.at(index);
        const QList<TextOrderCharacter>& characters = lines.at(index).characters;
        std::optional<qsizetype> sharedHome;
        bool stray = true;
        for (qsizetype position = 0; position < characters.size() && stray; ++position) {
            if (!characters.at(position).hasBox())
                continue;
            stray = lineHomes.at(position).line >= 0
                && sharedHome.value_or(lineHomes.at(position).line) == lineHomes.at(position).line;
            sharedHome = lineHomes.at(position).line;
        }
        for (qsizetype position = 0; position < lineHomes.size(); ++position) {
            const Home& home = lineHomes.at(position);
            if (home.line < 0)
                continue;
            const QRectF& glyph = characters.at(position).rect;
            const double held = stray ? 0.0 : overlapWithin(glyph, lines.at(index));
            if (home.overlap > held)
                moves.append({index, home.line, glyph});
        }
    }

    for (const Move& move : std::as_const(moves)) {
        // Entries without a box carry the rect of the glyph before them and travel with it.
        QList<TextOrderCharacter>& from = lines[move.from].characters;
        QList<TextOrderCharacter>& to = lines[move.to].characters;
        for (qsizetype index = 0; index < from.size();) {
            if (from.at(index).rect == move.glyph) {
                to.append(from.takeAt(index));
            } else {
                ++index;
            }
        }
    }
    lines.removeIf([](const VisualLine& line) { return line.characters.isEmpty(); });
}

bool isWordGap(const QRectF& previous, const QRectF& next)
{
    return next.left() - previous.right() > 0.35 * std::max(next.height(), previous.height());
}

} // namespace zelmora
