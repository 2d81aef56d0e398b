#pragma once

class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QMainWindow;
class QPushButton;
class QSpacerItem;
class QWidget;

// The window frame's form: a transparent central widget whose white panel holds the title bar
// (icon, title, menu and window buttons) above the area that receives the content. Holds
// pointers to the widgets, which are children of the frame, and to their layouts; made and used
// on the GUI thread.
class Ui_CustomWindowFrame
{
public:
    // Builds the widgets on frame, sets their texts and connects the frame's
    // on_<object>_<signal> slots by name.
    void setupUi(QMainWindow* frame);
    // Clears the texts of the icon label and the buttons; the frame sets its title itself.
    void retranslateUi(QMainWindow* frame);

    QWidget* centralwidget = nullptr;
    QGridLayout* gridLayout = nullptr;
    QFrame* frame_backgrond = nullptr;
    QGridLayout* gridLayout_3 = nullptr;
    QFrame* frame_title = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QFrame* frame_head = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    QLabel* label_icon = nullptr;
    QLabel* label_title = nullptr;
    QSpacerItem* horizontalSpacer = nullptr;
    QFrame* frame_buttons = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QPushButton* btn_menu = nullptr;
    QPushButton* btn_minimize = nullptr;
    QPushButton* btn_maximize = nullptr;
    QPushButton* btn_close = nullptr;
    QWidget* mainWidget = nullptr;
    QGridLayout* gridLayout_2 = nullptr;

private:
    void setupTitleBar();
    void setupButtons();
};
