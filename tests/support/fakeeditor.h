#pragma once

#include <QLineEdit>
#include <QSize>

namespace zelmora::Test {

// The editing widget of the fake annotations and form fields: a line edit that asks for a given
// size (its own size hint when that is invalid) and can be shrunk to a pixel, so that the size an
// overlay gives it is the size the page item chose.
class FakeEditor : public QLineEdit
{
public:
    explicit FakeEditor(const QString& text, const QSize& preferredSize = QSize());

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(1, 1); }

private:
    const QSize m_preferredSize;
};

} // namespace zelmora::Test
