#pragma once

#include <string>

#include <QString>

// The order, left to right, in which a piece of text stored in reading order shows its
// characters: a Hebrew or Arabic word reversed, numbers and Latin letters inside it kept as they
// read. A PDF holds right-to-left text in this order, and a reader such as Poppler turns each
// right-to-left stretch of a line back into reading order when it extracts the text.
//
// The piece is taken as one paragraph of the bidirectional algorithm without explicit embeddings,
// its direction set by its first strong character (left to right when it has none), and laid out
// without mirroring brackets, so that reversing its right-to-left stretches gives the text back
// as stored. Safe to call from any thread.
std::u32string visualOrder(const QString& text);
