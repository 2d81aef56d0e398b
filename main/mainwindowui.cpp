/*
 * Builds the main window's widget tree in code: a toolbar of image buttons grouped over caption
 * labels, with a search box, above a stacked area whose pages are the tab page and the empty page.
 * setupUi makes the central widget and its vertical layout, then setupToolbar and setupPages fill
 * that layout in that order, so the toolbar sits on top. retranslateUi then sets every text from
 * two tables, and connectSlotsByName runs last because it matches slots against the object names
 * set here. Buttons get their look from per-button style sheets built from image names, while the
 * window style sheet styles the rest by object name.
 */
#include "main/mainwindowui.h"

#include "main/browsertabwidget.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Translates in the context "MainWindow", the same context the QT_TRANSLATE_NOOP marks below use;
// Ui_MainWindow is not a QObject and has no tr of its own, and a different context would find no
// translation.
QString tr(const char* text)
{
    return QCoreApplication::translate("MainWindow", text);
}

// A button's images by state: the normal one, the hover one (for checkable buttons, the checked
// one) and the disabled one, each a border image.
struct ButtonImages
{
    QString normal;
    QString active;
    QString disabled;
};

// Derives the other two images from a name ending in "_n.png" by cutting those six characters and
// adding "_p.png" and "_n_2.png": ":/img/pic_btn_print_n.png" gives ":/img/pic_btn_print_p.png"
// and ":/img/pic_btn_print_n_2.png". The suffix is not checked, so any name loses its last six
// characters.
ButtonImages imagesOf(const QString& normalName)
{
    QString stem = normalName;
    stem.chop(int(qstrlen("_n.png")));
    return {normalName, stem + QStringLiteral("_p.png"), stem + QStringLiteral("_n_2.png")};
}

// Each button gets its own style sheet of three border-image rules whose selector names the button
// by object name, so the rules reach no other widget; for btnPrint the second rule reads
// "QToolButton#btnPrint:hover { border: none; border-image: url(...); }". A checkable button uses
// :checked instead of :hover, so it shows its active image while checked, not under the mouse. The
// height is always 24 and only the width varies.
QToolButton* makeButton(QWidget* parent, const char* name, int width, bool checkable,
                        const ButtonImages& images)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setCheckable(checkable);
    button->setFixedSize(width, 24);
    const QString selector = QStringLiteral("QToolButton#%1").arg(button->objectName());
    const QString rule = QStringLiteral("%1%2 { border: none; border-image: url(%3); }\n");
    button->setStyleSheet(
        rule.arg(selector, QString(), images.normal)
        + rule.arg(selector, checkable ? QStringLiteral(":checked") : QStringLiteral(":hover"),
                   images.active)
        + rule.arg(selector, QStringLiteral(":disabled"), images.disabled));
    return button;
}

// Puts the controls side by side with no spacing when inRow, else one above another, over a
// centered caption, and appends the whole column to the toolbar. The label comes back empty;
// retranslateUi gives it its text, so each returned label must be stored in the member that
// retranslateUi's table names.
QLabel* makeGroup(QHBoxLayout* toolbar, QWidget* parent, const char* labelName,
                  const QList<QWidget*>& controls, bool inRow = true)
{
    auto* group = new QVBoxLayout;
    group->setSpacing(2);
    if (inRow) {
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        for (QWidget* control : controls)
            row->addWidget(control);
        group->addLayout(row);
    } else {
        for (QWidget* control : controls)
            group->addWidget(control);
    }
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(labelName));
    group->addWidget(label, 0, Qt::AlignHCenter);
    toolbar->addLayout(group);
    return label;
}

void addExpandingSpacer(QHBoxLayout* toolbar)
{
    // The spacers expand horizontally, and the three that setupToolbar adds share the toolbar's
    // spare width between them.
    toolbar->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

// Selectors name widgets by object name, so renaming arrowLabel, label, btnOpenFile or
// toolbarWidget in the builders silently drops its style. The toolbarWidget rules give the group
// captions their smaller font and grey disabled color.
const char windowStyleSheet[] = R"(* { font-size: 15px; }
QMainWindow { background: rgb(240, 240, 240); }
QLabel#arrowLabel { border-image: url(:/img/icons8-document-100.png); }
QLabel#label { color: rgb(139, 139, 139); font-size: 15px; }
QPushButton#btnOpenFile {
    border: none; border-radius: 4px; color: white;
    background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,
                                stop: 0 rgb(101, 151, 223), stop: 1 rgb(82, 115, 184));
}
QPushButton#btnOpenFile:pressed { background: rgb(56, 98, 168); }
QWidget#toolbarWidget QLabel { font-size: 12px; color: rgb(43, 43, 43); }
QWidget#toolbarWidget QLabel:disabled { color: #c8c8c8; }
QLineEdit {
    border: 1px solid #DCDCDC; border-radius: 6px; padding: 4px 8px;
    background: transparent; selection-background-color: #A0A0A0; font-size: 12px;
}
QLineEdit:hover { border: 1px solid #C0C0C0; }
QLineEdit:focus { border: 2px solid rgb(150, 180, 246); }
QLineEdit:disabled { color: #c8c8c8; }
)";

} // namespace

void Ui_MainWindow::setupUi(QMainWindow* window)
{
    if (window->objectName().isEmpty())
        window->setObjectName(QStringLiteral("MainWindow"));
    window->resize(1024, 740);
    // The minimum equals the start size, so the window can grow but never shrink below 1024 by
    // 740.
    window->setMinimumSize(1024, 740);
    window->setStyleSheet(QString::fromLatin1(windowStyleSheet));

    centralwidget = new QWidget(window);
    centralwidget->setObjectName(QStringLiteral("centralwidget"));
    centralwidget->setFocusPolicy(Qt::ClickFocus);
    // Zero spacing and margins let the toolbar and the stacked area fill the central widget edge
    // to edge.
    verticalLayout_2 = new QVBoxLayout(centralwidget);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);
    // Both builders add to verticalLayout_2, and the order of those additions is the order from
    // top to bottom.
    setupToolbar();
    setupPages();
    window->setCentralWidget(centralwidget);

    // retranslateUi dereferences every widget pointer, so it can run only after both builders have
    // filled them.
    retranslateUi(window);
    // Index 1 is emptyPage, the second page setupPages adds, so the window opens on the empty
    // page; -1 leaves the tab widget with no current tab.
    stackedWidget->setCurrentIndex(1);
    tabWidget->setCurrentIndex(-1);
    // Slots named on_<objectName>_<signal> on the window are matched against the object names, so
    // every child must be named before this call.
    QMetaObject::connectSlotsByName(window);
}

void Ui_MainWindow::setupToolbar()
{
    toolbarWidget = new QWidget(centralwidget);
    toolbarWidget->setObjectName(QStringLiteral("toolbarWidget"));
    toolbarWidget->setMinimumHeight(67);
    toolbarWidget->setStyleSheet(QStringLiteral("QLabel::disabled\n{\n\t\tcolor: #c8c8c8;   \n}"));
    horizontalLayout_3 = new QHBoxLayout(toolbarWidget);
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    horizontalLayout_3->setSpacing(6);
    horizontalLayout_3->setContentsMargins(5, 10, 5, 10);
    // The lambda serves buttons whose images follow the "_n.png" naming; the exceptions below pass
    // their ButtonImages to makeButton directly.
    QWidget* const parent = toolbarWidget;
    const auto button = [parent](const char* name, int width, const char* image,
                                 bool checkable = false) {
        return makeButton(parent, name, width, checkable, imagesOf(QString::fromLatin1(image)));
    };

    // These three image names share no stem, so imagesOf cannot derive them; the second one shows
    // while the button is checked.
    btnView = makeButton(parent, "btnView", 42, true,
                         {QStringLiteral(":/img/pic_btn_view2_n.png"),
                          QStringLiteral(":/img/pic_btn_view1_n.png"),
                          QStringLiteral(":/img/pic_btn_view2_n_2.png")});
    label_2 = makeGroup(horizontalLayout_3, parent, "label_2", {btnView});
    addExpandingSpacer(horizontalLayout_3);

    // Both page-layout buttons are checkable, so each shows its :checked image while checked.
    btnDoublePage = button("btnDoublePage", 34, ":/img/pic_btn_page_two_n.png", true);
    btnSinglePage = button("btnSinglePage", 34, ":/img/pic_btn_page_continue_n.png", true);
    label_3 = makeGroup(horizontalLayout_3, parent, "label_3", {btnDoublePage, btnSinglePage});

    btnZoomOut = button("btnZoomOut", 34, ":/img/pic_btn_single_zoom_out_n.png");
    btnZoomIn = button("btnZoomIn", 30, ":/img/pic_btn_single_zoom_in_n.png");
    btnZoomToOne = button("btnZoomToOne", 34, ":/img/pic_btn_single_zoom_original_n.png");
    label_4
        = makeGroup(horizontalLayout_3, parent, "label_4", {btnZoomOut, btnZoomIn, btnZoomToOne});

    // The normal and active images follow the naming, but the disabled one's name does not, so it
    // is replaced after deriving.
    ButtonImages fit = imagesOf(QStringLiteral(":/img/btn_zoom_-single_-stretch_width_n.png"));
    fit.disabled = QStringLiteral(":/img/btn_zoom_-single_-stretch_width_n 2.png");
    btnZoomToFit = makeButton(parent, "btnZoomToFit", 42, false, fit);
    label_6 = makeGroup(horizontalLayout_3, parent, "label_6", {btnZoomToFit});

    btnFirstPage = button("btnFirstPage", 30, ":/img/pic_btn_first_n.png");
    btnPreviousPage = button("btnPreviousPage", 24, ":/img/pic_btn_-previous_n.png");
    btnNextPage = button("btnNextPage", 24, ":/img/pic_btn_next_n.png");
    btnLastPage = button("btnLastPage", 30, ":/img/pic_btn_last_n.png");
    label_5 = makeGroup(horizontalLayout_3, parent, "label_5",
                        {btnFirstPage, btnPreviousPage, btnNextPage, btnLastPage});

    btnAllPageLeftRotate = button("btnAllPageLeftRotate", 34, ":/img/pic_btn_grop_rota_left_n.png");
    btnAllPageRightRotate
        = button("btnAllPageRightRotate", 32, ":/img/pic_btn_grop_rota_right_n.png");
    btnSinglePageLeftRotate
        = button("btnSinglePageLeftRotate", 32, ":/img/pic_btn_grop_rotateo_left_n.png");
    btnSinglePageRightRotate
        = button("btnSinglePageRightRotate", 34, ":/img/pic_btn_grop_rotateo_right_n.png");
    label_7 = makeGroup(horizontalLayout_3, parent, "label_7",
                        {btnAllPageLeftRotate, btnAllPageRightRotate, btnSinglePageLeftRotate,
                         btnSinglePageRightRotate});
    addExpandingSpacer(horizontalLayout_3);

    btnBookmarks = button("btnBookmarks", 42, ":/img/pic_btn_bookmark_n.png");
    label_8 = makeGroup(horizontalLayout_3, parent, "label_8", {btnBookmarks});
    btnPrint = button("btnPrint", 42, ":/img/pic_btn_print_n.png");
    label_9 = makeGroup(horizontalLayout_3, parent, "label_9", {btnPrint});
    btnSave = button("btnSave", 34, ":/img/pic_btn_save_as_n.png");
    btnExport = button("btnExport", 34, ":/img/pic_btn_extract_image_n.png");
    label_10 = makeGroup(horizontalLayout_3, parent, "label_10", {btnSave, btnExport});

    // The box may grow from 150 to 240 pixels; passing inRow false puts it straight above its
    // caption without a row layout.
    searchBox = new QLineEdit(parent);
    searchBox->setObjectName(QStringLiteral("searchBox"));
    searchBox->setMinimumWidth(150);
    searchBox->setMaximumWidth(240);
    label_11 = makeGroup(horizontalLayout_3, parent, "label_11", {searchBox}, false);
    addExpandingSpacer(horizontalLayout_3);

    verticalLayout_2->addWidget(toolbarWidget);
}

void Ui_MainWindow::setupPages()
{
    stackedWidget = new QStackedWidget(centralwidget);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));

    // The pages are made without a parent; QStackedWidget::addWidget reparents each one, so the
    // stacked widget owns and deletes them.
    tabPage = new QWidget;
    tabPage->setObjectName(QStringLiteral("tabPage"));
    verticalLayout_13 = new QVBoxLayout(tabPage);
    verticalLayout_13->setObjectName(QStringLiteral("verticalLayout_13"));
    verticalLayout_13->setSpacing(0);
    verticalLayout_13->setContentsMargins(0, 0, 0, 0);
    tabWidget = new BrowserTabWidget(tabPage);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    tabWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    tabWidget->setMinimumHeight(600);
    tabWidget->setUsesScrollButtons(false);
    tabWidget->setDocumentMode(true);
    tabWidget->setTabsClosable(true);
    tabWidget->setTabBarAutoHide(false);
    // Stretch 1 gives the tab widget all of the page's height.
    verticalLayout_13->addWidget(tabWidget, 1);
    // The order of addWidget calls sets the indices: tabPage is 0 and emptyPage is 1, which
    // setupUi relies on.
    stackedWidget->addWidget(tabPage);

    emptyPage = new QWidget;
    emptyPage->setObjectName(QStringLiteral("emptyPage"));
    verticalLayout = new QVBoxLayout(emptyPage);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(20);
    // Equal expanding spacers above and below keep the arrow, the caption and the button
    // vertically centered.
    verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    arrowLabel = new QLabel(emptyPage);
    arrowLabel->setObjectName(QStringLiteral("arrowLabel"));
    arrowLabel->setMinimumSize(100, 100);
    verticalLayout->addWidget(arrowLabel, 0, Qt::AlignHCenter);
    label = new QLabel(emptyPage);
    label->setObjectName(QStringLiteral("label"));
    verticalLayout->addWidget(label, 0, Qt::AlignHCenter);
    btnOpenFile = new QPushButton(emptyPage);
    btnOpenFile->setObjectName(QStringLiteral("btnOpenFile"));
    btnOpenFile->setMinimumSize(180, 40);
    verticalLayout->addWidget(btnOpenFile, 0, Qt::AlignHCenter);
    verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    stackedWidget->addWidget(emptyPage);

    verticalLayout_2->addWidget(stackedWidget);
}

// Each table pairs a widget with its untranslated text; QT_TRANSLATE_NOOP only marks the text for
// extraction, and tr translates it here at run time. Each call overwrites all of these texts, so
// it can run again after the language changes.
void Ui_MainWindow::retranslateUi(QMainWindow* window)
{
    window->setWindowTitle(tr("MainWindow"));
    const struct
    {
        QToolButton* button;
        const char* toolTip;
    } toolTips[] = {
        {btnView, QT_TRANSLATE_NOOP("MainWindow", "View thumbnails or content only")},
        {btnDoublePage, QT_TRANSLATE_NOOP("MainWindow", "View two pages")},
        {btnSinglePage, QT_TRANSLATE_NOOP("MainWindow", "View page by page")},
        {btnZoomOut, QT_TRANSLATE_NOOP("MainWindow", "Zoom out")},
        {btnZoomIn, QT_TRANSLATE_NOOP("MainWindow", "Zoom in")},
        {btnZoomToOne, QT_TRANSLATE_NOOP("MainWindow", "Display actual size")},
        {btnZoomToFit, QT_TRANSLATE_NOOP("MainWindow", "Zoom to fit window")},
        {btnFirstPage, QT_TRANSLATE_NOOP("MainWindow", "First page")},
        {btnPreviousPage, QT_TRANSLATE_NOOP("MainWindow", "Previous page")},
        {btnNextPage, QT_TRANSLATE_NOOP("MainWindow", "Next page")},
        {btnLastPage, QT_TRANSLATE_NOOP("MainWindow", "Last page")},
        {btnAllPageLeftRotate, QT_TRANSLATE_NOOP("MainWindow", "90° counterclockwise all pages")},
        {btnAllPageRightRotate, QT_TRANSLATE_NOOP("MainWindow", "90° clockwise all pages")},
        {btnSinglePageLeftRotate,
         QT_TRANSLATE_NOOP("MainWindow", "90° counterclockwise current page")},
        {btnSinglePageRightRotate, QT_TRANSLATE_NOOP("MainWindow", "90° clockwise current page")},
        {btnBookmarks, nullptr},
        {btnPrint, QT_TRANSLATE_NOOP("MainWindow", "Print")},
        {btnSave, QT_TRANSLATE_NOOP("MainWindow", "Save as PDF")},
        {btnExport, QT_TRANSLATE_NOOP("MainWindow", "Extract images")},
    };
    for (const auto& entry : toolTips) {
        // A null text, as for btnBookmarks, gives an empty tool tip; the text is cleared so that
        // only the border images show.
        entry.button->setToolTip(entry.toolTip ? tr(entry.toolTip) : QString());
        entry.button->setText(QString());
    }
    const struct
    {
        QLabel* label;
        const char* text;
    } labels[] = {
        {label_2, QT_TRANSLATE_NOOP("MainWindow", "View")},
        {label_3, QT_TRANSLATE_NOOP("MainWindow", "Page")},
        {label_4, QT_TRANSLATE_NOOP("MainWindow", "Zoom")},
        {label_6, QT_TRANSLATE_NOOP("MainWindow", "Zoom to Fit")},
        {label_5, QT_TRANSLATE_NOOP("MainWindow", "TurnPage")},
        {label_7, QT_TRANSLATE_NOOP("MainWindow", "Rotate")},
        {label_8, QT_TRANSLATE_NOOP("MainWindow", "Bookmarks")},
        {label_9, QT_TRANSLATE_NOOP("MainWindow", "Print")},
        {label_10, QT_TRANSLATE_NOOP("MainWindow", "Export")},
        {label_11, QT_TRANSLATE_NOOP("MainWindow", "Search")},
        {label, QT_TRANSLATE_NOOP("MainWindow", "Add or drag files here")},
    };
    for (const auto& entry : labels)
        entry.label->setText(tr(entry.text));
    searchBox->setPlaceholderText(tr("Search"));
    searchBox->setAccessibleName(QString());
    // arrowLabel shows only its style sheet's border image.
    arrowLabel->setText(QString());
    btnOpenFile->setText(tr("＋ Add File(s)"));
}
