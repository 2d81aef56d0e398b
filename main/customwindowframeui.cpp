/*
 * Builds the frame's widget tree in code: a transparent central widget with a 3-pixel margin holds
 * a white panel, whose grid puts the title bar in row 0 and the content area in row 1. setupUi()
 * must run first and calls the helpers in order: setupTitleBar() needs the panel and its grid, and
 * setupButtons() must create the button frame before the title bar adds it. The object names set
 * here are what the style sheets' selectors and connectSlotsByName() match, and CustomWindowFrame
 * reaches the created widgets and layouts through these members.
 */
#include "main/customwindowframeui.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QSpacerItem>

namespace {

// The buttons are flat until hovered; the close button turns red. The menu button shows its
// image through the style sheet and no drop-down arrow.
const char windowStyleSheet[] = R"(QPushButton#btn_menu, QPushButton#btn_minimize,
QPushButton#btn_maximize, QPushButton#btn_close {
    background-color: rgba(255, 255, 255, 0); border: none;
}
QPushButton#btn_menu:hover, QPushButton#btn_minimize:hover, QPushButton#btn_maximize:hover {
    background-color: rgb(229, 229, 229);
}
QPushButton#btn_close:hover { background-color: rgb(232, 17, 35); }
QPushButton#btn_menu { image: url(:/img/menu-16.png); }
QPushButton#btn_menu::menu-indicator { image: none; }
)";

QFrame* makeFrame(QWidget* parent, const char* name)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    // With no frame shape, borders come only from style sheets.
    frame->setFrameShape(QFrame::NoFrame);
    return frame;
}

QPushButton* makeButton(QWidget* parent, const char* name, const char* iconPath)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    // At least 30 by 30 pixels, matching the 30-pixel button row.
    button->setMinimumSize(30, 30);
    // A click on the window's chrome leaves the keyboard with the document.
    button->setFocusPolicy(Qt::NoFocus);
    // A null path leaves the button without an icon, as for the menu button.
    if (iconPath) {
        QIcon icon;
        icon.addFile(QString::fromLatin1(iconPath), QSize(), QIcon::Normal, QIcon::On);
        button->setIcon(icon);
    }
    return button;
}

} // namespace

void Ui_CustomWindowFrame::setupUi(QMainWindow* frame)
{
    // A name the caller set is kept; only an unnamed frame gets one.
    if (frame->objectName().isEmpty())
        frame->setObjectName(QStringLiteral("CustomWindowFrame"));
    // Only the starting size; CustomWindowFrame later moves, resizes and maximises the frame.
    frame->resize(1024, 700);
    frame->setStyleSheet(QString::fromLatin1(windowStyleSheet));

    // The selectors keep the transparent and white backgrounds off the content's widgets.
    centralwidget = new QWidget(frame);
    centralwidget->setObjectName(QStringLiteral("centralwidget"));
    centralwidget->setMinimumSize(0, 0);
    centralwidget->setStyleSheet(QStringLiteral(
        "QWidget#centralwidget{background-color: rgba(255, 255, 255, 0);border:none;}"));
    gridLayout = new QGridLayout(centralwidget);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(0);
    // This margin is the transparent border the shadow falls into.
    // CustomWindowFrame::setMaximizedRecord() later replaces it with 0 while maximised and 4
    // otherwise.
    gridLayout->setContentsMargins(3, 3, 3, 3);

    // CustomWindowFrame puts its drop-shadow effect on this white panel.
    frame_backgrond = makeFrame(centralwidget, "frame_backgrond");
    frame_backgrond->setStyleSheet(QStringLiteral(
        "QFrame#frame_backgrond{background-color: rgb(255, 255, 255);border:none;}"));
    frame_backgrond->setLineWidth(1);
    gridLayout_3 = new QGridLayout(frame_backgrond);
    gridLayout_3->setObjectName(QStringLiteral("gridLayout_3"));
    gridLayout_3->setSpacing(0);
    gridLayout_3->setContentsMargins(0, 0, 0, 0);

    // Needs frame_backgrond and gridLayout_3 built above, and puts the title bar in row 0.
    setupTitleBar();

    mainWidget = new QWidget(frame_backgrond);
    mainWidget->setObjectName(QStringLiteral("mainWidget"));
    mainWidget->setMinimumSize(0, 0);
    mainWidget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    mainWidget->setStyleSheet(QStringLiteral("QWidget#mainWidget{border:none;}"));
    gridLayout_2 = new QGridLayout(mainWidget);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    gridLayout_2->setSpacing(0);
    gridLayout_2->setContentsMargins(0, 0, 0, 0);
    // Row 1, below the title bar. gridLayout_2 is the zero-margin grid that CustomWindowFrame adds
    // the content to.
    gridLayout_3->addWidget(mainWidget, 1, 0);

    gridLayout->addWidget(frame_backgrond, 0, 0);
    // From here the frame owns the central widget and, through parents, every widget built here.
    frame->setCentralWidget(centralwidget);

    // retranslateUi() needs every labelled widget built. connectSlotsByName() then links any frame
    // slot named on_<objectName>_<signal> to the matching child.
    retranslateUi(frame);
    QMetaObject::connectSlotsByName(frame);
}

void Ui_CustomWindowFrame::setupTitleBar()
{
    frame_title = makeFrame(frame_backgrond, "frame_title");
    // Fixed at 31 pixels high whatever the window height; CustomWindowFrame treats this frame's
    // rectangle as the title bar for dragging and double-clicks.
    frame_title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    frame_title->setMinimumSize(0, 31);
    frame_title->setMaximumSize(QWIDGETSIZE_MAX, 31);
    // Mouse tracking delivers moves without a pressed button to the title frame, and below to the
    // title label too.
    frame_title->setMouseTracking(true);
    horizontalLayout = new QHBoxLayout(frame_title);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);

    frame_head = makeFrame(frame_title, "frame_head");
    frame_head->setStyleSheet(QStringLiteral("border:none;"));
    horizontalLayout_3 = new QHBoxLayout(frame_head);
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    horizontalLayout_3->setSpacing(6);
    horizontalLayout_3->setContentsMargins(6, 0, 0, 0);

    label_icon = new QLabel(frame_head);
    label_icon->setObjectName(QStringLiteral("label_icon"));
    label_icon->setMinimumSize(16, 16);
    // The icon is held at 16 by 16, and scaled contents fit the pixmap that CustomWindowFrame sets
    // into that box.
    label_icon->setMaximumSize(16, 16);
    label_icon->setScaledContents(true);
    horizontalLayout_3->addWidget(label_icon);

    label_title = new QLabel(frame_head);
    label_title->setObjectName(QStringLiteral("label_title"));
    label_title->setMinimumHeight(30);
    // Only the size is set, so that the family follows the application's font.
    QFont font;
    font.setPointSize(10);
    label_title->setFont(font);
    label_title->setMouseTracking(true);
    horizontalLayout_3->addWidget(label_title);
    horizontalLayout->addWidget(frame_head);

    // The expanding spacer takes all spare width, keeping the icon and name at the left and the
    // buttons at the right edge.
    horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout->addItem(horizontalSpacer);

    // Creates frame_buttons, which the next line adds, so it must come first.
    setupButtons();
    horizontalLayout->addWidget(frame_buttons);
    gridLayout_3->addWidget(frame_title, 0, 0);
}

void Ui_CustomWindowFrame::setupButtons()
{
    frame_buttons = makeFrame(frame_title, "frame_buttons");
    frame_buttons->setMinimumSize(0, 30);
    // The four buttons share at most 180 by 30 pixels.
    frame_buttons->setMaximumSize(180, 30);
    frame_buttons->setStyleSheet(QStringLiteral("border:none;"));
    horizontalLayout_2 = new QHBoxLayout(frame_buttons);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(0);
    horizontalLayout_2->setContentsMargins(0, 0, 0, 0);

    btn_menu = makeButton(frame_buttons, "btn_menu", nullptr);
    // The menu button lifts the growth limits, and its image comes from the style sheet rather
    // than an icon.
    btn_menu->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    btn_menu->setIconSize(QSize(30, 30));
    horizontalLayout_2->addWidget(btn_menu);

    btn_minimize = makeButton(frame_buttons, "btn_minimize", ":/img/minimize-16.png");
    btn_minimize->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    horizontalLayout_2->addWidget(btn_minimize);

    btn_maximize = makeButton(frame_buttons, "btn_maximize", ":/img/maximize-16.png");
    horizontalLayout_2->addWidget(btn_maximize);

    btn_close = makeButton(frame_buttons, "btn_close", ":/img/close.png");
    horizontalLayout_2->addWidget(btn_close);
}

// Clears only the icon label's and the buttons' texts. The title label's text comes from
// CustomWindowFrame::updateTitle(), which runs after each call, on construction and on a language
// change.
void Ui_CustomWindowFrame::retranslateUi(QMainWindow*)
{
    label_icon->setText(QString());
    btn_menu->setText(QString());
    btn_minimize->setText(QString());
    btn_maximize->setText(QString());
    btn_close->setText(QString());
}
