#pragma once

#include <QSplitter>

namespace zelmora {

// A splitter that follows the application's focus and reports which of its widgets last held
// it, directly or through a descendant. Owned by its parent widget; GUI thread only.
class Splitter : public QSplitter
{
    Q_OBJECT

public:
    explicit Splitter(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);

signals:
    void currentWidgetChanged(QWidget* currentWidget);

public slots:
    void on_focusChanged(QWidget* old, QWidget* now);

private:
    int m_currentIndex = -1;
};

} // namespace zelmora
