#pragma once

#include "viewer/render/textorder.h"

namespace zelmora {

// Right-to-left text in the reading order. Lines and fragments are formed with the glyphs as they
// stand on the page, from the left, which is how Hebrew and Arabic are set but not how they read;
// these functions put such text back in the order it reads in, as Poppler reads it.
//
// Directions come from the strong characters (QChar::direction: L against R and AL). A fragment
// whose strong characters all read one way reads that way; one holding both, or none, reads as
// its line. A line whose strong characters all read one way reads that way, and one holding both
// or none as most of the page's strong characters read. A line read from the right has its
// fragments read from the right too; columns keep their order.
//
// Within a fragment the glyphs are given levels as the bidirectional algorithm gives them to text
// of the fragment's direction, without explicit embeddings, taken from the glyphs as they stand:
// Hebrew and Arabic runs read from the right, Latin words and numbers in them from the left, a
// number next to Latin letters on its left reading with them as one run, and what lies between
// two runs of one direction reading with them. Reversing the runs level by level as that
// algorithm lays text out gives back the order it was laid out from. A combining mark stays
// after the letter it marks, and a word-gap entry, which stands between two words' glyphs,
// stays between the words. Brackets are not mirrored back: Poppler's own text, which search
// and the copy band use, does not mirror them either.
//
// Pure functions over one build's working records, run on the pool thread that builds the order.

// Whether the text may read right to left: false, as for most text, when none of it comes from
// a block of right-to-left scripts, which one look at each UTF-16 unit tells.
bool mayReadRightToLeft(const QString& text);

// Takes the fragments in reading order as the columns give it, the fragments of each visual line
// side by side from the left, every fragment's characters from the left. Puts the fragments of
// each line that reads right to left in order from the right, and the characters of each
// fragment that holds right-to-left text, or reads right to left, in reading order; marks those
// fragments' directions.
void orderByReadingDirection(QList<VisualFragment>& fragments);

} // namespace zelmora
