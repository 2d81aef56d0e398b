#pragma once

#include <QString>

class QGraphicsScene;
class QWidget;

namespace zelmora::Test {

// The editor that a page item laid over its page and gave the focus: the widget of the scene's
// focused proxy; null when no proxy has the focus. GUI thread.
QWidget* focusedEditor(const QGraphicsScene& scene);

// The text of a line or multi-line editor; empty for any other widget.
QString editorText(const QWidget* editor);

} // namespace zelmora::Test
