#pragma once

#include <QGraphicsEffect>
#include <QPainter>

namespace zelmora {

// Draws the item it is set on with a fixed composition mode; the document view multiplies its
// result highlight onto the page this way. GUI thread only.
class GraphicsCompositionModeEffect : public QGraphicsEffect
{
    Q_OBJECT

public:
    GraphicsCompositionModeEffect(QPainter::CompositionMode compositionMode,
                                  QObject* parent = nullptr);

protected:
    void draw(QPainter* painter) override;

private:
    const QPainter::CompositionMode m_compositionMode;
};

} // namespace zelmora
