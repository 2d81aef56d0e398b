#include "main/customwindowframe.h"

#include "common/productconstants.h"
#include "main/appmenu.h"
#include "main/customwindowframeui.h"
#include "main/framegeometry.h"
#include "main/mainwindow.h"
#include "main/multilanguage.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPushButton>
#include <QScreen>

CustomWindowFrame::CustomWindowFrame(QWidget* content, QWidget* parent)
    : QMainWindow(parent)
    , ui(std::make_unique<Ui_CustomWindowFrame>())
{
    ui->setupUi(this);
    if (content) {
        this->content = content;
        content->setParent(this);
        ui->gridLayout_2->addWidget(content);
    }
    initFrame();
    appMenu = AppMenu::attachTo(ui->btn_menu, this);
    if (appMenu && content)
        connectMenu();
    connectButtons();
    updateTitle();
}

CustomWindowFrame::~CustomWindowFrame() = default;

void CustomWindowFrame::initFrame()
{
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    // Hover events keep the resize cursor up to date while no button is down.
    setAttribute(Qt::WA_Hover);

    // With the form's 3-pixel margins the shadow falls into the transparent border.
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setOffset(0, 0);
    shadow->setBlurRadius(8);
    shadow->setColor(QColor(100, 100, 100, 140));
    ui->frame_backgrond->setGraphicsEffect(shadow);

    ui->label_icon->setPixmap(QPixmap(QStringLiteral(":/img/icons/%1").arg(ICON_FILE_NAME)));
    ui->frame_title->setStyleSheet(
        QStringLiteral("QFrame#frame_title{border:none;background-color: rgb(240,240,240);}"));
}

void CustomWindowFrame::connectMenu()
{
    connect(appMenu, &AppMenu::recentFileTriggered, this, [this](const QString& path) {
        if (auto* const window = qobject_cast<MainWindow*>(content))
            window->openDocument(path);
    });
    connect(appMenu, &AppMenu::fileActionTriggered, this, [this](AppMenu::FileAction action) {
        auto* const window = qobject_cast<MainWindow*>(content);
        if (!window)
            return;
        // Private slots of the main window, reached by name.
        if (action == AppMenu::AddBookmark)
            QMetaObject::invokeMethod(window, "on_btnBookmarks_clicked", Qt::AutoConnection);
        else if (action == AppMenu::OpenManagerBookmarks)
            QMetaObject::invokeMethod(window, "showBookmarkManagerDialog", Qt::AutoConnection);
    });
    if (auto* const window = qobject_cast<MainWindow*>(content)) {
        connect(window, &MainWindow::bookmarkCommandsEnabledChanged, appMenu,
                &AppMenu::setBookmarksEnabled);
        appMenu->setBookmarksEnabled(window->bookmarkCommandsEnabled());
    }
}

void CustomWindowFrame::connectButtons()
{
    connect(ui->btn_minimize, &QPushButton::clicked, this, &QWidget::showMinimized);
    connect(ui->btn_maximize, &QPushButton::clicked, this, &CustomWindowFrame::toggleMaximized);
    // The frame closes first, and with it the content, which may keep the program running (a
    // document with unsaved changes asks first); only then does the application quit, so that a
    // cancelled close leaves every other window open too.
    connect(ui->btn_close, &QPushButton::clicked, this, [this]() {
        if (close())
            QCoreApplication::quit();
    });
    connect(MultiLanguage::instance(), &MultiLanguage::languageChanged, this,
            &CustomWindowFrame::onLanguageChanged);
}

void CustomWindowFrame::toggleMaximized()
{
    if (maximized) {
        showNormal();
        setMaximizedRecord(false);
    } else {
        showMaximized();
        setMaximizedRecord(true);
    }
}

void CustomWindowFrame::setMaximizedRecord(bool isMaximized)
{
    maximized = isMaximized;
    const int border = isMaximized ? 0 : 4;
    ui->gridLayout->setContentsMargins(border, border, border, border);
}

void CustomWindowFrame::updateTitle()
{
    ui->label_title->setText(APPLICATION_NAME);
    setWindowTitle(ui->label_title->text());
}

void CustomWindowFrame::onLanguageChanged()
{
    ui->retranslateUi(this);
    updateTitle();
    update();
}

void CustomWindowFrame::updateResizeCursor()
{
    if (resizing || isMaximized())
        return;
    resizeEdges = FrameGeometry::edgesNear(frameGeometry(), QCursor::pos());
    QCursor shaped = cursor();
    shaped.setShape(FrameGeometry::cursorShape(resizeEdges));
    setCursor(shaped);
}

bool CustomWindowFrame::inTitleBar(const QPoint& position) const
{
    return ui->frame_title->rect().contains(position);
}

bool CustomWindowFrame::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
        updateResizeCursor();
        break;
    default:
        break;
    }
    return QMainWindow::event(event);
}

void CustomWindowFrame::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        if (resizeEdges != 0) {
            resizeOrigin = event->globalPosition().toPoint();
            resizeStartGeometry = geometry();
            resizing = true;
        } else if (inTitleBar(event->position().toPoint())) {
            dragPosition = event->globalPosition().toPoint();
            dragGeometry = geometry();
            dragging = true;
        }
    }
    QWidget::mousePressEvent(event);
}

void CustomWindowFrame::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        dragging = false;
        resizing = false;
    }
    QWidget::mouseReleaseEvent(event);
}

void CustomWindowFrame::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && inTitleBar(event->position().toPoint()))
        toggleMaximized();
    QWidget::mouseDoubleClickEvent(event);
}

void CustomWindowFrame::mouseMoveEvent(QMouseEvent* event)
{
    event->ignore();
    const QPoint global = event->globalPosition().toPoint();
    if (dragging) {
        dragTo(global, event->position().toPoint());
    } else if (resizing && resizeEdges != 0) {
        setGeometry(FrameGeometry::resized(resizeStartGeometry, resizeEdges, global - resizeOrigin,
                                           minimumSize(), maximumSize()));
    }
}

void CustomWindowFrame::dragTo(const QPoint& global, const QPoint& position)
{
    if (maximized) {
        // Restored at once to the normal size, whichever size the window system reports until
        // its own restore arrives.
        const double ratio = double(position.x()) / width();
        const QSize restored = normalSize();
        toggleMaximized();
        dragGeometry
            = QRect(FrameGeometry::restoredDragPosition(global, restored.width(), ratio), restored);
    } else {
        dragGeometry.translate(global - dragPosition);
    }
    dragPosition = global;
    // The whole geometry, not just the position: until the window system confirms a change, the
    // widget's own size may still be the maximised one.
    setGeometry(dragGeometry);
}

void CustomWindowFrame::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    recordNormalGeometry();
}

void CustomWindowFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    recordNormalGeometry();
}

// A window system may report the maximised geometry before the maximised state: a geometry the
// size of the screen is not taken as the normal one.
void CustomWindowFrame::recordNormalGeometry()
{
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    const QScreen* const shownOn = screen();
    const QSize size = geometry().size();
    if (shownOn
        && (size == shownOn->availableGeometry().size() || size == shownOn->geometry().size()))
        return;
    normalGeometryRecord = geometry();
}

QSize CustomWindowFrame::normalSize() const
{
    if (normalGeometryRecord.isValid())
        return normalGeometryRecord.size();
    // Shown maximised from the start: what Qt kept when it maximised, else the form's own size.
    const QRect kept = normalGeometry();
    return kept.isValid() ? kept.size() : sizeHint().expandedTo(minimumSize());
}

void CustomWindowFrame::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // A repaint of the content paints the translucent frame beneath it as well; scheduling the
    // content again from there would repaint both for as long as the window shows.
    if (content
        && !QRect(content->mapTo(this, QPoint(0, 0)), content->size()).contains(event->rect()))
        content->update();
}

void CustomWindowFrame::closeEvent(QCloseEvent* event)
{
    if (content && !content->close()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void CustomWindowFrame::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
}

// The state also changes without the frame's buttons: a second start restores a minimised
// window to normal, and the window system may maximise or restore it.
void CustomWindowFrame::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange) {
        const bool isMaximized = windowState().testFlag(Qt::WindowMaximized);
        if (isMaximized != maximized)
            setMaximizedRecord(isMaximized);
    }
    QMainWindow::changeEvent(event);
}

void showMainWindowFrame(QWidget* content)
{
    if (!content)
        return;
    // Kept reachable for the life of the process: the frame is never deleted.
    static CustomWindowFrame* frame = nullptr;
    frame = new CustomWindowFrame(content, nullptr);
    frame->show();
}
