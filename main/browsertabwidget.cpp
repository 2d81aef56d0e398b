#include "main/browsertabwidget.h"

#include "main/browsertabbar.h"
#include "main/documenttabwidget.h"

#include <memory>

#include <QVariant>

namespace {

const QString tabStyle = QStringLiteral(
    "QTabWidget { background: none; border: none; }"
    "QTabWidget::pane { background-color: transparent; }"
    "QTabBar { background-color: #e6e6e6; qproperty-drawBase: 0; border: none;"
    " border-bottom: 1px solid #CFD4DA; }"
    "QTabWidget::tab-bar { alignment: left; background-color: #F8F9FA; }"
    "QTabBar::tab { font-size: 12px; background: #F1F3F5; border: none;"
    " border-bottom: 1px solid #CFD4DA; color: #485056; margin: 0px; padding: 5px 8px; }"
    "QTabBar::tab:selected { background: #ffffff; border: none;"
    " border-left: 1px solid #CFD4DA; border-right: 1px solid #CFD4DA;"
    " border-top: 1px solid #CFD4DA; margin: 0px; margin-bottom: -1px; padding: 5px 8px; }"
    "QTabBar::tab:hover { background: #E7EDF3; }"
    "QTabBar::close-button { subcontrol-position: right;"
    " border-image: url(:/img/icons8-close-24.png); }"
    "QTabBar::close-button:hover { background-color: rgb(183, 183, 183); }");

} // namespace

BrowserTabWidget::BrowserTabWidget(QWidget* parent)
    : QTabWidget(parent)
    , m_browserTabBar(new BrowserTabBar(this))
{
    setTabBar(m_browserTabBar);
    setTabsClosable(true);
    setDocumentMode(true);
    setUsesScrollButtons(false);
    // The main window filters the drag and drop events that reach its tabs.
    setAcceptDrops(true);
    setStyleSheet(tabStyle);

    connect(m_browserTabBar, &BrowserTabBar::addTabRequested, this,
            &BrowserTabWidget::addFileClicked);
    connect(this, &QTabWidget::tabCloseRequested, this, &BrowserTabWidget::onTabCloseRequested);
}

BrowserTabWidget::~BrowserTabWidget() = default;

void BrowserTabWidget::addOpenFile(const QString& absolutePath)
{
    if (!m_openFiles.contains(absolutePath, Qt::CaseSensitive)) {
        m_openFiles.append(absolutePath);
    }
}

QString BrowserTabWidget::sourcePathOf(const QWidget* page)
{
    if (const auto* const documentTab = qobject_cast<const DocumentTabWidget*>(page)) {
        return documentTab->sourcePath();
    }
    // A plug-in's own document widget carries its path as a dynamic property.
    return page->property(sourceFilePathProperty).toString();
}

void BrowserTabWidget::onTabCloseRequested(int index)
{
    if (index < 0 || index >= count()) {
        return;
    }

    // A document with unsaved changes asks first; the user may keep the tab.
    if (auto* const documentTab = qobject_cast<DocumentTabWidget*>(widget(index));
        documentTab != nullptr && !documentTab->mayClose()) {
        return;
    }

    std::unique_ptr<QWidget> page(widget(index));
    const QString path = sourcePathOf(page.get());
    if (!path.isEmpty()) {
        m_openFiles.removeAll(path);
    }

    removeTab(index);
    // At once rather than deferred, so that the document and its threads are released before
    // anyone hears that the tab has gone.
    page.reset();

    if (count() == 0) {
        emit allTabClosed();
    }
}
