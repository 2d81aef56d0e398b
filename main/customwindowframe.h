#pragma once

#include <memory>

#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QRect>

class AppMenu;
class Ui_CustomWindowFrame;

// The program's top-level window: a frameless, translucent window that draws its own chrome
// around a content widget (the main window): a title bar with the application's icon and name,
// the menu button carrying the application menu, and buttons to minimise, maximise or restore,
// and close; a soft shadow falls into a transparent border around the white panel. Dragging the
// title bar moves the frame, dragging within a few pixels of its outer edge resizes it, and a
// double-click on the title bar maximises or restores it. Dragging a maximised frame, whoever
// maximised it, restores it to the last geometry it had while shown normal, under the pointer.
//
// The content becomes a child widget, but whoever made it keeps it and may destroy it while the
// frame lives; the frame owns its form, the shadow and the menu. Edge detection, resizing and
// dragging work in global screen coordinates; the title-bar area is tested in the frame's own.
// GUI thread only.
class CustomWindowFrame : public QMainWindow
{
    Q_OBJECT

public:
    explicit CustomWindowFrame(QWidget* content, QWidget* parent = nullptr);
    ~CustomWindowFrame() override;

    // Maximises the frame when its own record says it is not maximised, else restores it; the
    // shadow border is dropped while maximised.
    void toggleMaximized();
    // The title label and the window title show the application's name.
    void updateTitle();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Marks the edges the pointer is near and shows the matching cursor, unless a resize is
    // under way or the window is maximised.
    void updateResizeCursor();
    void initFrame();
    void connectMenu();
    void connectButtons();
    void onLanguageChanged();
    bool inTitleBar(const QPoint& position) const;
    void dragTo(const QPoint& global, const QPoint& position);
    // Keeps the last geometry the frame had while shown normal.
    void recordNormalGeometry();
    // The size a maximised frame is restored to.
    QSize normalSize() const;
    // Sets the record and the shadow border for a maximised or a normal frame.
    void setMaximizedRecord(bool isMaximized);

    int resizeEdges = 0;
    bool maximized = false;
    bool dragging = false;
    bool resizing = false;
    // Guarded: the content's maker may destroy it before the frame.
    QPointer<QWidget> content;
    std::unique_ptr<Ui_CustomWindowFrame> ui;
    QPoint dragPosition;
    // The geometry a title-bar drag has given the frame so far.
    QRect dragGeometry;
    // The frame's last geometry while shown normal, whoever maximised it since.
    QRect normalGeometryRecord;
    QPoint resizeOrigin;
    QRect resizeStartGeometry;
    AppMenu* appMenu = nullptr;
};

// Wraps a non-null content in a new frame without a parent and shows it. The frame is never
// deleted by the program; called once at start-up.
void showMainWindowFrame(QWidget* content);
