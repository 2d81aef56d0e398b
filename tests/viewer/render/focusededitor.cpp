/*
 * Finds the widget inside the scene's focused proxy item and reads its text when it is a QLineEdit
 * or a QPlainTextEdit.
 */
#include "tests/viewer/render/focusededitor.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace zelmora::Test {

QWidget* focusedEditor(const QGraphicsScene& scene)
{
    // The cast gives null both when no item has the focus and when the focused item is not a
    // proxy.
    auto* proxy = qgraphicsitem_cast<QGraphicsProxyWidget*>(scene.focusItem());
    return proxy != nullptr ? proxy->widget() : nullptr;
}

QString editorText(const QWidget* editor)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(editor)) {
        return line->text();
    }
    const auto* lines = qobject_cast<const QPlainTextEdit*>(editor);
    // A null editor fails both casts and gives an empty string.
    return lines != nullptr ? lines->toPlainText() : QString();
}

} // namespace zelmora::Test
