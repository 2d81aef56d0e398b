// The document view's full-screen presentation: opened over the view's model pages and closed
// with its document.

#include "viewer/documentview.h"
#include "viewer/presentationview.h"
#include "viewer/render/pageitem.h"
#include "viewer/render/settings.h"

#include <QGuiApplication>
#include <QScreen>

namespace zelmora {

void DocumentView::startPresentation()
{
    auto* presentation = new PresentationView(m_pages);
    presentation->setAttribute(Qt::WA_DeleteOnClose);

    const QList<QScreen*> screens = QGuiApplication::screens();
    const int screen = qMax(0, m_settings->presentationView().screen());
    if (screen < screens.size()) {
        presentation->setGeometry(screens.at(screen)->geometry());
    }
    presentation->show();

    connect(this, &QObject::destroyed, presentation, &QWidget::close);
    connect(this, &DocumentView::documentChanged, presentation, &QWidget::close);
    // The model pages are deleted right after this view's page items, before documentChanged or
    // destroyed is emitted, and a closed presentation lingers until its deferred deletion. Its
    // renders read those pages, so it is deleted when the first item goes; a render under way
    // holds its page itself.
    if (!m_pageItems.isEmpty()) {
        connect(m_pageItems.constFirst(), &QObject::destroyed, presentation,
                [presentation]() { delete presentation; });
    }

    presentation->setRotation(m_rotation);
    presentation->setRenderFlags(m_renderFlags);
    presentation->jumpToPage(m_currentPage, false);

    if (m_settings->presentationView().synchronize()) {
        connect(this, &DocumentView::currentPageChanged, presentation,
                &PresentationView::jumpToPage);
        connect(presentation, &PresentationView::currentPageChanged, this,
                [this](int page, bool trackChange) { jumpToPage(page, trackChange); });
    }
}

} // namespace zelmora
