#pragma once

#include <QPointF>
#include <QSizeF>
#include <QString>

namespace zelmora::Test {

class FakePage;

// A page of 400 × 400 points laid out for the interaction tests; at the default render
// parameters (72 dpi, zoom 1, upright) item coordinates equal page points. Along the top: a link
// to page 2 at (0.25, 0.5), a link to page 3 of "other.pdf", a link to a URL; below them an
// annotation, a form field and one character of text; the rest is empty.
namespace InteractivePage {

inline constexpr QSizeF size {400.0, 400.0};

inline constexpr QPointF internalLink {50.0, 50.0};
inline constexpr QPointF otherFileLink {150.0, 50.0};
inline constexpr QPointF urlLink {250.0, 50.0};
inline constexpr QPointF annotation {50.0, 150.0};
inline constexpr QPointF formField {150.0, 150.0};
// The character's box is (250, 150, 10, 12).
inline constexpr QPointF text {255.0, 156.0};
inline constexpr QPointF empty {350.0, 350.0};

inline const QString otherFile = QStringLiteral("other.pdf");
inline const QString url = QStringLiteral("https://example.org/page");
inline const QString annotationContents = QStringLiteral("A note");
inline const QString formFieldName = QStringLiteral("name");

// Gives the page these elements and that character.
void fill(FakePage* page);

} // namespace InteractivePage

} // namespace zelmora::Test
