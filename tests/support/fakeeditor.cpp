/*
 * A line edit that asks for the preferred size when it is valid, falls back to its own size hint
 * otherwise, and can be shrunk to one pixel.
 */
#include "tests/support/fakeeditor.h"

namespace zelmora::Test {

FakeEditor::FakeEditor(const QString& text, const QSize& preferredSize)
    : QLineEdit(text)
    , m_preferredSize(preferredSize)
{
    setMinimumSize(1, 1);
}

QSize FakeEditor::sizeHint() const
{
    return m_preferredSize.isValid() ? m_preferredSize : QLineEdit::sizeHint();
}

} // namespace zelmora::Test
