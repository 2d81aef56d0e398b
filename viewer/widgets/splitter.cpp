#include "viewer/widgets/splitter.h"

#include <QApplication>

namespace zelmora {

Splitter::Splitter(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent)
{
    connect(qApp, &QApplication::focusChanged, this, &Splitter::on_focusChanged);
}

void Splitter::on_focusChanged(QWidget* /* old */, QWidget* now)
{
    QWidget* currentWidget = now;

    while (currentWidget != nullptr && currentWidget->parentWidget() != this) {
        currentWidget = currentWidget->parentWidget();
    }

    if (currentWidget == nullptr) {
        return;
    }

    // indexOf also answers for the splitter's handles, which are not among its widgets.
    const int index = indexOf(currentWidget);

    if (index != -1 && widget(index) == currentWidget && index != m_currentIndex) {
        m_currentIndex = index;

        emit currentWidgetChanged(currentWidget);
    }
}

} // namespace zelmora
