#pragma once

class BrowserTabWidget;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMainWindow;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QWidget;

// The main window's form: the toolbar of grouped buttons with the search box, and the stacked
// area of the tab page and the empty page. Holds pointers to the widgets, which are children of
// the window; made and used on the GUI thread.
class Ui_MainWindow
{
public:
    // Builds the widgets on window, sets their texts and connects the window's on_<button>_clicked
    // slots by name.
    void setupUi(QMainWindow* window);
    // Sets the translatable texts in the context "MainWindow".
    void retranslateUi(QMainWindow* window);

    QWidget* centralwidget = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QWidget* toolbarWidget = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;

    QToolButton* btnView = nullptr;
    QToolButton* btnDoublePage = nullptr;
    QToolButton* btnSinglePage = nullptr;
    QToolButton* btnZoomOut = nullptr;
    QToolButton* btnZoomIn = nullptr;
    QToolButton* btnZoomToOne = nullptr;
    QToolButton* btnZoomToFit = nullptr;
    QToolButton* btnFirstPage = nullptr;
    QToolButton* btnPreviousPage = nullptr;
    QToolButton* btnNextPage = nullptr;
    QToolButton* btnLastPage = nullptr;
    QToolButton* btnAllPageLeftRotate = nullptr;
    QToolButton* btnAllPageRightRotate = nullptr;
    QToolButton* btnSinglePageLeftRotate = nullptr;
    QToolButton* btnSinglePageRightRotate = nullptr;
    QToolButton* btnBookmarks = nullptr;
    QToolButton* btnPrint = nullptr;
    QToolButton* btnSave = nullptr;
    QToolButton* btnExport = nullptr;
    QLineEdit* searchBox = nullptr;

    QLabel* label_2 = nullptr;
    QLabel* label_3 = nullptr;
    QLabel* label_4 = nullptr;
    QLabel* label_6 = nullptr;
    QLabel* label_5 = nullptr;
    QLabel* label_7 = nullptr;
    QLabel* label_8 = nullptr;
    QLabel* label_9 = nullptr;
    QLabel* label_10 = nullptr;
    QLabel* label_11 = nullptr;

    QStackedWidget* stackedWidget = nullptr;
    QWidget* tabPage = nullptr;
    QVBoxLayout* verticalLayout_13 = nullptr;
    BrowserTabWidget* tabWidget = nullptr;
    QWidget* emptyPage = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QLabel* arrowLabel = nullptr;
    QLabel* label = nullptr;
    QPushButton* btnOpenFile = nullptr;

private:
    void setupToolbar();
    void setupPages();
};
